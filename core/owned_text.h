#pragma once
// Texts whose addresses leave the module (the description copy, records, the
// direct exports' last results): plain NUL-terminated arrays that the module
// owns and releases itself. An empty text is held as a null address.

#include <cstring>
#include <string_view>

// A fresh NUL-terminated copy, or null for the empty text.
inline char* NewTextCopy(std::string_view text) {
  if (text.empty()) return nullptr;
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Releases a text made by NewTextCopy and clears the reference.
inline void ReleaseText(char*& text) {
  delete[] text;
  text = nullptr;
}
