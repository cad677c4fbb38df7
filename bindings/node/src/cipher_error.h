#pragma once
// Failures of the library as KestuCipherError, the class index.js defines:
// new KestuCipherError(status, {input, offset, index}).

#include <node_api.h>

#include <cstddef>
#include <optional>

#include "js_text.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

// The values a call gave, to turn the library's detail into JavaScript
// units. key is nullptr where the call took none (a Key's methods).
struct CallInputs {
  napi_value text;
  napi_value key;
  TextKind kind;
};

// Throws the failure of a call: which input (text or key) and where in it,
// in that input's units, or null where the library names no place.
// batchIndex: the failing text's position in a batch. Returns nullptr.
napi_value ThrowFailure(napi_env env, kestu_cipher_status status, const kestu_cipher_detail& detail,
                        const CallInputs& inputs, std::optional<std::size_t> batchIndex = std::nullopt);

// Throws a failure about no input (a batch call as a whole). Returns nullptr.
napi_value ThrowStatus(napi_env env, kestu_cipher_status status);

// setErrorClass(KestuCipherError): the class the failures are thrown as.
napi_value SetErrorClass(napi_env env, napi_callback_info info);

}  // namespace kestu_node
