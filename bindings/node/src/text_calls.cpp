/*
 * Runs a single text and returns it as a JavaScript value. RunWithKey uses a derived key context;
 * RunOneShot starts from the key's text, tries the library's combined call first and falls back to
 * MakeKey and RunWithKey when that yields no result.
 */
#include "text_calls.h"

#include "key_context.h"
#include "result_buffer.h"

namespace kestu_node {

napi_value RunWithKey(napi_env env, const Direction& direction, const kestu_cipher_key* key,
                      kestu_cipher_form form, kestu_cipher_flags flags, std::string_view text,
                      const CallInputs& inputs) {
  // Small bounds use the buffer's inline array, so result must outlive MakeText, which copies from
  // it.
  ResultBuffer result(direction.bound(form, EncodingOf(inputs.kind), text.size()));
  if (!result.Allocated()) return ThrowStatus(env, KESTU_CIPHER_ERROR_OUT_OF_MEMORY);
  size_t length = 0;
  kestu_cipher_detail detail{};
  const kestu_cipher_status status = direction.withKey(key, form, flags, text.data(), text.size(),
                                                       result.Data(), result.Capacity(), &length, &detail);
  // The detail counts in bytes; inputs carries the original values that ThrowFailure needs to
  // convert them.
  if (status != KESTU_CIPHER_OK) return ThrowFailure(env, status, detail, inputs);
  return MakeText(env, inputs.kind, {result.Data(), length}, direction.asciiResult);
}

// The library's one-shot call serves, flags and all: it keeps the derived
// keys of its thread's last calls. A failure runs again under a key context
// made for it, whose detail the error is made from.
napi_value RunOneShot(napi_env env, const Direction& direction, kestu_cipher_form form,
                      kestu_cipher_flags flags, const CallInputs& inputs) {
  // One kind is applied to both values, so the caller must have checked that they match.
  TextBytes text, key;
  if (!text.Read(env, inputs.text, inputs.kind) || !key.Read(env, inputs.key, inputs.kind)) return nullptr;
  {
    // The block frees this buffer before the second attempt allocates its own.
    ResultBuffer result(direction.bound(form, EncodingOf(inputs.kind), text.View().size()));
    size_t length = 0;
    // A failed allocation also falls through; RunWithKey then tries the same size again and throws
    // out of memory if that fails too.
    if (result.Allocated() &&
        direction.oneShot(form, EncodingOf(inputs.kind), flags, text.View().data(), text.View().size(),
                          key.View().data(), key.View().size(), result.Data(), result.Capacity(), &length,
                          nullptr) == KESTU_CIPHER_OK)
      return MakeText(env, inputs.kind, {result.Data(), length}, direction.asciiResult);
  }
  // A bad key is reported here, before the text is looked at; otherwise RunWithKey throws for the
  // text or, if this attempt succeeds, returns its result.
  const KeyHandle context = MakeKey(env, inputs.key, inputs.kind, key.View());
  if (!context) return nullptr;
  return RunWithKey(env, direction, context.get(), form, flags, text.View(), inputs);
}

}  // namespace kestu_node
