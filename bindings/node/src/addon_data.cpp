/*
 * Ties one AddonData to an environment through Node-API's instance data, with FreeAddonData as the
 * finalizer that drops the class reference and then the struct.
 */
#include "addon_data.h"

#include "node_api_call.h"

namespace kestu_node {

namespace {

void FreeAddonData(napi_env env, void* data, void*) {
  auto* addon = static_cast<AddonData*>(data);
  if (addon->errorClass) napi_delete_reference(env, addon->errorClass);
  delete addon;
}

}  // namespace

bool CreateAddonData(napi_env env) {
  auto* data = new AddonData;
  // The environment owns data only once this succeeds; after a failure no finalizer is registered,
  // so it is deleted here.
  if (Succeeded(env, napi_set_instance_data(env, data, FreeAddonData, nullptr))) return true;
  delete data;
  return false;
}

AddonData* DataOf(napi_env env) {
  void* data = nullptr;
  if (!Succeeded(env, napi_get_instance_data(env, &data))) return nullptr;
  return static_cast<AddonData*>(data);
}

}  // namespace kestu_node
