/*
 * Builds a key context from key bytes already read, reporting a refusal as a thrown error about
 * the key.
 */
#include "key_context.h"

#include "cipher_error.h"

namespace kestu_node {

KeyHandle MakeKey(napi_env env, napi_value value, TextKind kind, std::string_view bytes) {
  // Starts as nullptr so that a refusal which sets no key yields an empty handle, the condition
  // callers test.
  kestu_cipher_key* key = nullptr;
  kestu_cipher_detail detail{};
  const kestu_cipher_status status =
      kestu_cipher_key_new(EncodingOf(kind), bytes.data(), bytes.size(), &key, &detail);
  if (status != KESTU_CIPHER_OK) ThrowFailure(env, status, detail, {nullptr, value, kind});
  return KeyHandle(key);
}

}  // namespace kestu_node
