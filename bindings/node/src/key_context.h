#pragma once
// The library's key context, owned.

#include <node_api.h>

#include <memory>
#include <string_view>

#include "js_text.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

struct KeyFree {
  void operator()(kestu_cipher_key* key) const { kestu_cipher_key_free(key); }
};
using KeyHandle = std::unique_ptr<kestu_cipher_key, KeyFree>;

// A key context for the key text `bytes` of `value` (a string or a Buffer
// of `kind`); nullptr with the failure thrown when the library refuses it.
KeyHandle MakeKey(napi_env env, napi_value value, TextKind kind, std::string_view bytes);

}  // namespace kestu_node
