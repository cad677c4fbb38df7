#pragma once
// The arguments of the addon's functions, which index.js calls with the
// options already turned into the library's form and flags.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "js_text.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

// The first `count` arguments (and `this`, when self is given); a TypeError
// when fewer were passed.
bool GetArguments(napi_env env, napi_callback_info info, std::size_t count, napi_value* arguments,
                  napi_value* self = nullptr);

// A form and flags given as numbers; the library checks the flags.
bool GetFormAndFlags(napi_env env, napi_value formValue, napi_value flagsValue, kestu_cipher_form* form,
                     kestu_cipher_flags* flags);

// Whether a text is of `wanted`, the key's kind; a TypeError naming `what`
// (and its place in a batch) otherwise.
bool CheckKind(napi_env env, napi_value value, TextKind wanted, const char* what,
               std::optional<uint32_t> batchIndex = std::nullopt);

}  // namespace kestu_node
