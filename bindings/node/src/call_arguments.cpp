/*
 * Reads and checks what JavaScript passed before any of it reaches the library. Each function
 * returns false with an exception pending, so a caller has only to return.
 */
#include "call_arguments.h"

#include <string>

#include "node_api_call.h"

namespace kestu_node {

bool GetArguments(napi_env env, napi_callback_info info, std::size_t count, napi_value* arguments,
                  napi_value* self) {
  // Goes in as the room in arguments and comes back as the number actually passed. Extra arguments
  // are ignored: with count 3, passing 5 succeeds and passing 2 throws.
  size_t given = count;
  if (!Succeeded(env, napi_get_cb_info(env, info, &given, arguments, self, nullptr))) return false;
  if (given < count) {
    ThrowTypeError(env, "too few arguments");
    return false;
  }
  return true;
}

bool GetFormAndFlags(napi_env env, napi_value formValue, napi_value flagsValue, kestu_cipher_form* form,
                     kestu_cipher_flags* flags) {
  uint32_t formNumber = 0, flagsNumber = 0;
  // Compared with napi_ok directly rather than through Succeeded, which would throw its own Error
  // first and hide this TypeError.
  if (napi_get_value_uint32(env, formValue, &formNumber) != napi_ok ||
      napi_get_value_uint32(env, flagsValue, &flagsNumber) != napi_ok) {
    ThrowTypeError(env, "the form and the flags are numbers");
    return false;
  }
  // Checked before the cast, so that form only receives one of the two enumerators handled here.
  if (formNumber != KESTU_CIPHER_FORM_COMMAND && formNumber != KESTU_CIPHER_FORM_RAW) {
    ThrowTypeError(env, "unknown form");
    return false;
  }
  *form = static_cast<kestu_cipher_form>(formNumber);
  *flags = flagsNumber;
  return true;
}

bool CheckKind(napi_env env, napi_value value, TextKind wanted, const char* what,
               std::optional<uint32_t> batchIndex) {
  TextKind kind;
  // A value that is neither string nor Buffer fails like one of the wrong kind, and kind is read
  // only after KindOf has set it.
  if (KindOf(env, value, &kind) && kind == wanted) return true;
  std::string message(what);
  // With what = "text" and index 5 the message begins "text 5 of the batch must be".
  if (batchIndex) message.append(" ").append(std::to_string(*batchIndex)).append(" of the batch");
  message.append(wanted == TextKind::kString ? " must be a string, as the key is"
                                             : " must be a Buffer (GBK bytes), as the key is");
  ThrowTypeError(env, message.c_str());
  return false;
}

}  // namespace kestu_node
