#pragma once
// Overwrites memory that held key material with zeros, in a way the
// compiler may not leave out as a dead store.

#include <cstddef>

namespace kestu_cipher::path {

inline void SecureZero(void* memory, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(memory);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace kestu_cipher::path
