// The addon's module: what index.js builds the package's API on.
//   encrypt(text, key, form, flags), decrypt(cipherText, key, form, flags)
//   Key (key_object.h), setErrorClass(KestuCipherError), statusText(status)
//   version, Status {name: number}, and the library's form and flag numbers.

#include <node_api.h>

#include "addon_data.h"
#include "call_arguments.h"
#include "cipher_error.h"
#include "key_object.h"
#include "node_api_call.h"
#include "text_calls.h"

namespace kestu_node {

namespace {

// The statuses by the names the package gives them.
constexpr struct {
  kestu_cipher_status status;
  // The property name a script reads on Status, so changing one changes the package's interface.
  const char* name;
} kStatuses[] = {
    {KESTU_CIPHER_OK, "OK"},
    {KESTU_CIPHER_ERROR_ARGUMENT, "ARGUMENT"},
    {KESTU_CIPHER_ERROR_INVALID_ENCODING, "INVALID_ENCODING"},
    {KESTU_CIPHER_ERROR_NOT_IN_GBK, "NOT_IN_GBK"},
    {KESTU_CIPHER_ERROR_ZERO_BYTE, "ZERO_BYTE"},
    {KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT, "NOT_CIPHER_TEXT"},
    {KESTU_CIPHER_ERROR_UNDECODABLE, "UNDECODABLE"},
    {KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL, "OUTPUT_TOO_SMALL"},
    {KESTU_CIPHER_ERROR_OUT_OF_MEMORY, "OUT_OF_MEMORY"},
    {KESTU_CIPHER_ERROR_NO_CONVERTER, "NO_CONVERTER"},
};

// The direction is a template argument, so each instantiation is a plain function with the
// signature of a napi_callback and needs no data pointer to tell encrypt from decrypt. Every check
// that fails returns null before RunOneShot is reached.
template <const Direction& direction>
napi_value RunText(napi_env env, napi_callback_info info) {
  napi_value arguments[4] = {nullptr, nullptr, nullptr, nullptr};
  if (!GetArguments(env, info, 4, arguments)) return nullptr;
  TextKind kind;
  // The key alone decides the kind, string or Buffer, and the text is then held to it: a string
  // key with a Buffer text is refused by the next check.
  if (!KindOf(env, arguments[1], &kind)) return ThrowTypeError(env, "the key must be a string or a Buffer");
  if (!CheckKind(env, arguments[0], kind, "the text")) return nullptr;
  // Both stay unset until GetFormAndFlags succeeds, so nothing may read them before that.
  kestu_cipher_form form;
  kestu_cipher_flags flags;
  if (!GetFormAndFlags(env, arguments[2], arguments[3], &form, &flags)) return nullptr;
  return RunOneShot(env, direction, form, flags, {arguments[0], arguments[1], kind});
}

napi_value StatusText(napi_env env, napi_callback_info info) {
  napi_value argument = nullptr;
  uint32_t status = 0;
  if (!GetArguments(env, info, 1, &argument)) return nullptr;
  // Node-API refuses only what is not a number here. Other numbers are converted to 32 bits: 1.5
  // becomes 1, -1 becomes 4294967295 and NaN becomes 0.
  if (napi_get_value_uint32(env, argument, &status) != napi_ok)
    return ThrowTypeError(env, "a status is a number");
  // Stays null if the string cannot be made, and is then returned as it is.
  napi_value text = nullptr;
  Succeeded(env,
            napi_create_string_utf8(env, kestu_cipher_status_text(static_cast<kestu_cipher_status>(status)),
                                    NAPI_AUTO_LENGTH, &text));
  return text;
}

// The property is set only once the number exists, since && stops at the first call that fails.
bool SetNumber(napi_env env, napi_value object, const char* name, uint32_t number) {
  napi_value value = nullptr;
  return Succeeded(env, napi_create_uint32(env, number, &value)) &&
         Succeeded(env, napi_set_named_property(env, object, name, value));
}

// The name serves twice, as the function's own name and as the property it is stored under.
bool SetFunction(napi_env env, napi_value object, const char* name, napi_callback callback) {
  napi_value function = nullptr;
  return Succeeded(env, napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, nullptr, &function)) &&
         Succeeded(env, napi_set_named_property(env, object, name, function));
}

napi_value Init(napi_env env, napi_value exports) {
  if (!CreateAddonData(env)) return nullptr;
  napi_value statuses = nullptr, keyClass = DefineKeyClass(env), version = nullptr;
  if (!keyClass || !Succeeded(env, napi_create_object(env, &statuses))) return nullptr;
  for (const auto& entry : kStatuses)
    if (!SetNumber(env, statuses, entry.name, entry.status)) return nullptr;
  // Runs left to right and stops at the first failure. The version string has to be created before
  // the step that stores it.
  const bool made =
      SetFunction(env, exports, "encrypt", RunText<kEncryption>) &&
      SetFunction(env, exports, "decrypt", RunText<kDecryption>) &&
      SetFunction(env, exports, "setErrorClass", SetErrorClass) &&
      SetFunction(env, exports, "statusText", StatusText) &&
      Succeeded(env, napi_set_named_property(env, exports, "Key", keyClass)) &&
      Succeeded(env, napi_set_named_property(env, exports, "Status", statuses)) &&
      Succeeded(env, napi_create_string_latin1(env, kestu_cipher_version(), NAPI_AUTO_LENGTH, &version)) &&
      Succeeded(env, napi_set_named_property(env, exports, "version", version)) &&
      SetNumber(env, exports, "FORM_COMMAND", KESTU_CIPHER_FORM_COMMAND) &&
      SetNumber(env, exports, "FORM_RAW", KESTU_CIPHER_FORM_RAW) &&
      SetNumber(env, exports, "FLAG_NO_ESCAPE", KESTU_CIPHER_FLAG_NO_ESCAPE) &&
      SetNumber(env, exports, "FLAG_LENIENT", KESTU_CIPHER_FLAG_LENIENT) &&
      SetNumber(env, exports, "FLAG_TRIM", KESTU_CIPHER_FLAG_TRIM);
  // Properties set before a failure remain on exports, as nothing here removes them.
  return made ? exports : nullptr;
}

}  // namespace

}  // namespace kestu_node

// Node runs this once for each environment that loads the addon, worker threads included, so
// values belonging to one env must not be kept in statics.
NAPI_MODULE_INIT() { return kestu_node::Init(env, exports); }
