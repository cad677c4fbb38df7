/*
 * Turns a library status into a thrown JavaScript error. ThrowFailure picks the input the detail
 * names and converts its byte offset into that value's units, ThrowStatus skips both, and each
 * ends in Throw, which constructs the class that SetErrorClass stored in the environment's
 * AddonData. The functions return nullptr, so a callback can return their result directly.
 */
#include "cipher_error.h"

#include "addon_data.h"
#include "node_api_call.h"

namespace kestu_node {

namespace {

// A double holds integers exactly up to 2^53, far beyond the length of a JavaScript string. If
// creation fails the result is nullptr, which the property call in Throw then rejects.
napi_value NumberOrNull(napi_env env, std::optional<std::size_t> number) {
  napi_value value = nullptr;
  if (number)
    napi_create_double(env, static_cast<double>(*number), &value);
  else
    napi_get_null(env, &value);
  return value;
}

napi_value NameOrNull(napi_env env, kestu_cipher_input input) {
  napi_value value = nullptr;
  if (input == KESTU_CIPHER_INPUT_TEXT)
    napi_create_string_latin1(env, "text", NAPI_AUTO_LENGTH, &value);
  else if (input == KESTU_CIPHER_INPUT_KEY)
    napi_create_string_latin1(env, "key", NAPI_AUTO_LENGTH, &value);
  else
    napi_get_null(env, &value);
  return value;
}

napi_value Throw(napi_env env, kestu_cipher_status status, kestu_cipher_input input,
                 std::optional<std::size_t> offset, std::optional<std::size_t> batchIndex) {
  AddonData* data = DataOf(env);
  if (!data) return nullptr;
  napi_value errorClass = nullptr;
  // Until setErrorClass has run, or if the reference yields no value, a plain Error with the
  // library's status text is thrown.
  if (!data->errorClass || napi_get_reference_value(env, data->errorClass, &errorClass) != napi_ok ||
      !errorClass) {
    napi_throw_error(env, nullptr, kestu_cipher_status_text(status));
    return nullptr;
  }
  napi_value details = nullptr;
  napi_value arguments[2] = {nullptr, nullptr};
  napi_value error = nullptr;
  // The chain stops at the first failing step, whose exception Succeeded has left pending, so
  // something is thrown on every path.
  if (Succeeded(env, napi_create_object(env, &details)) &&
      Succeeded(env, napi_set_named_property(env, details, "input", NameOrNull(env, input))) &&
      Succeeded(env, napi_set_named_property(env, details, "offset", NumberOrNull(env, offset))) &&
      Succeeded(env, napi_set_named_property(env, details, "index", NumberOrNull(env, batchIndex))) &&
      Succeeded(env, napi_create_uint32(env, static_cast<uint32_t>(status), &arguments[0]))) {
    arguments[1] = details;
    // The constructor is JavaScript and may throw itself; that exception then stays pending and
    // napi_throw is skipped.
    if (Succeeded(env, napi_new_instance(env, errorClass, 2, arguments, &error))) napi_throw(env, error);
  }
  return nullptr;
}

}  // namespace

napi_value ThrowFailure(napi_env env, kestu_cipher_status status, const kestu_cipher_detail& detail,
                        const CallInputs& inputs, std::optional<std::size_t> batchIndex) {
  const napi_value value = detail.input == KESTU_CIPHER_INPUT_KEY    ? inputs.key
                           : detail.input == KESTU_CIPHER_INPUT_TEXT ? inputs.text
                                                                     : nullptr;
  std::optional<std::size_t> offset;
  // value is nullptr when the named input was not supplied or the detail names none. The offset is
  // then null, while the input's name is still reported.
  if (value && detail.offset != KESTU_CIPHER_NO_OFFSET) {
    std::size_t units = 0;
    // If the value can't be read again, that failure's exception stands in place of the cipher
    // error.
    if (!OffsetInValue(env, value, inputs.kind, detail.offset, &units)) return nullptr;
    offset = units;
  }
  return Throw(env, status, detail.input, offset, batchIndex);
}

napi_value ThrowStatus(napi_env env, kestu_cipher_status status) {
  return Throw(env, status, KESTU_CIPHER_INPUT_NONE, std::nullopt, std::nullopt);
}

napi_value SetErrorClass(napi_env env, napi_callback_info info) {
  size_t count = 1;
  napi_value errorClass = nullptr;
  if (!Succeeded(env, napi_get_cb_info(env, info, &count, &errorClass, nullptr, nullptr))) return nullptr;
  napi_valuetype type = napi_undefined;
  if (count < 1 || napi_typeof(env, errorClass, &type) != napi_ok || type != napi_function)
    return ThrowTypeError(env, "setErrorClass takes the error class");
  AddonData* data = DataOf(env);
  if (!data) return nullptr;
  // A second call replaces the class, so the old reference is released first.
  if (data->errorClass) napi_delete_reference(env, data->errorClass);
  // Cleared before the new reference is made, so that a failure below leaves no deleted reference
  // for Throw or FreeAddonData to use.
  data->errorClass = nullptr;
  // A count of 1 makes the reference strong, which keeps the class alive while the addon holds it.
  Succeeded(env, napi_create_reference(env, errorClass, 1, &data->errorClass));
  return nullptr;
}

}  // namespace kestu_node
