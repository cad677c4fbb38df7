#pragma once
// One text through the library, its result as a JavaScript value of the
// text's kind; nullptr with a KestuCipherError thrown when the library
// refuses it.

#include <node_api.h>

#include <string_view>

#include "cipher_error.h"
#include "directions.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

// text (the bytes of inputs.text) under a key context of inputs.kind.
napi_value RunWithKey(napi_env env, const Direction& direction, const kestu_cipher_key* key,
                      kestu_cipher_form form, kestu_cipher_flags flags, std::string_view text,
                      const CallInputs& inputs);

// inputs.text under the key text inputs.key, both of inputs.kind.
napi_value RunOneShot(napi_env env, const Direction& direction, kestu_cipher_form form,
                      kestu_cipher_flags flags, const CallInputs& inputs);

}  // namespace kestu_node
