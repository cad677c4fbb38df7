#pragma once
// A batch: every text of an array through one key context, as the library's
// batch calls run them, a chunk of texts at a time so that the memory stays
// bounded whatever the array's length.

#include <node_api.h>

#include "directions.h"
#include "js_text.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

// The array of results, each in `kind`; nullptr with the first failing
// text's KestuCipherError (its index set) thrown, or a TypeError for an
// array that is none, or holds a text of another kind.
napi_value RunBatch(napi_env env, const Direction& direction, const kestu_cipher_key* key, TextKind kind,
                    kestu_cipher_form form, kestu_cipher_flags flags, napi_value texts);

}  // namespace kestu_node
