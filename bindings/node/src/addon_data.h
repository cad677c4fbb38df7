#pragma once
// What one instance of the addon keeps (one per JavaScript environment: the
// main thread and each worker thread load their own).

#include <node_api.h>

namespace kestu_node {

struct AddonData {
  napi_ref errorClass = nullptr;  // KestuCipherError, handed over by index.js
};

// Gives this environment its data, released with the environment.
bool CreateAddonData(napi_env env);

// This environment's data; nullptr (with an exception pending) on failure.
AddonData* DataOf(napi_env env);

}  // namespace kestu_node
