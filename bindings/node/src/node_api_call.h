#pragma once
// Node-API calls report failure by status. Every function of the addon
// returns at once when one fails, with a JavaScript exception pending.

#include <node_api.h>

namespace kestu_node {

// True when status is napi_ok; otherwise makes sure an exception is
// pending (Node-API's own, or an Error naming the failed call).
bool Succeeded(napi_env env, napi_status status);

// Throws a TypeError with that message; returns nullptr for the callback.
napi_value ThrowTypeError(napi_env env, const char* message);

}  // namespace kestu_node
