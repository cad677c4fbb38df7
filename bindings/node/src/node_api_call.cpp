/*
 * Turns failed Node-API statuses into pending JavaScript exceptions, so that callers can simply
 * return.
 */
#include "node_api_call.h"

namespace kestu_node {

bool Succeeded(napi_env env, napi_status status) {
  if (status == napi_ok) return true;
  // Read before any other call, which would reset it.
  const napi_extended_error_info* info = nullptr;
  napi_get_last_error_info(env, &info);
  const char* message = info && info->error_message ? info->error_message : "a Node-API call failed";
  bool pending = false;
  // An exception already pending is the real cause, perhaps thrown by a script's own code, and is
  // kept.
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) return false;
  napi_throw_error(env, nullptr, message);
  return false;
}

napi_value ThrowTypeError(napi_env env, const char* message) {
  napi_throw_type_error(env, nullptr, message);
  return nullptr;
}

}  // namespace kestu_node
