#pragma once
// The class Key: a key text checked and derived once, for any number of
// texts. new Key(key) takes a string or a Buffer; its texts and results are
// of that kind. Methods (form and flags as the library's numbers):
//   encrypt(text, form, flags), decrypt(cipherText, form, flags),
//   encryptBatch(texts, form, flags), decryptBatch(cipherTexts, form, flags);
// the getter encoding is "utf-8" (string) or "gbk" (Buffer). The key context
// is released when the object is collected.

#include <node_api.h>

namespace kestu_node {

// The class, for the module's exports.
napi_value DefineKeyClass(napi_env env);

}  // namespace kestu_node
