#pragma once
// JavaScript texts as the library takes and gives them. A string is Unicode
// and goes to the library as UTF-8; a Buffer (any Uint8Array) holds the GBK
// bytes a script holds and goes as it is. Results come back in the same kind.

#include <node_api.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

enum class TextKind { kString, kBuffer };

kestu_cipher_encoding EncodingOf(TextKind kind);

// The kind of value; false, with nothing pending, when it is neither.
bool KindOf(napi_env env, napi_value value, TextKind* kind);

// Appends value's bytes for the library: a string's UTF-8 or a Buffer's
// bytes. value must be of that kind.
bool AppendBytes(napi_env env, napi_value value, TextKind kind, std::string& out);

// One text's bytes: a Buffer's own memory, or a string's UTF-8 held here.
// Valid while the value lives, that is for the call.
class TextBytes {
 public:
  bool Read(napi_env env, napi_value value, TextKind kind);
  std::string_view View() const { return view_; }

 private:
  std::string utf8_;
  std::string_view view_;
};

// A byte offset the library gave in value's bytes, in value's own units:
// UTF-16 units for a string, bytes for a Buffer.
bool OffsetInValue(napi_env env, napi_value value, TextKind kind, std::size_t offset, std::size_t* units);

// A result of the library as a value of that kind. ascii: it holds ASCII
// only (every cipher text), which makes a string without decoding.
napi_value MakeText(napi_env env, TextKind kind, std::string_view bytes, bool ascii);

}  // namespace kestu_node
