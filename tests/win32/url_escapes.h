#pragma once
// The Encryption command's result with its three escapes undone, as a
// script must before Decryption: %2B, %2F and %3D back into + / =.
#include <string>

namespace url_escapes {

inline std::string Undo(std::string text) {
  const struct {
    const char* escape;
    char byte;
  } escapes[] = {{"%2B", '+'}, {"%2F", '/'}, {"%3D", '='}};
  for (const auto& e : escapes)
    for (std::size_t at; (at = text.find(e.escape)) != std::string::npos;) text.replace(at, 3, 1, e.byte);
  return text;
}

}  // namespace url_escapes
