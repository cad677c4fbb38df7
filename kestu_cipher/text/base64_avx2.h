#pragma once
// Base64 32 characters at a time in AVX2 registers, for x86-64 processors
// that have it (processor.h says; elsewhere nothing is done and 0 taken).
// The callers, base64.cpp, do the rest of each text with the tables.

#include <cstddef>

namespace kestu_cipher::text::base64_avx2 {

// Encodes 24 bytes at a time into 32 characters while 32 bytes are readable
// at `in`; returns the bytes taken (the characters written are 4/3 of it).
std::size_t Encode(const unsigned char* in, std::size_t n, char* out);

// The same with '+' and '/' written as %2B and %2F, from *out on (three
// times the characters and 32 more writable there); moves *out past them.
std::size_t EncodeEscaped(const unsigned char* in, std::size_t n, char** out);

// Decodes 32 alphabet characters at a time into 24 bytes (32 writable at
// `out`), up to the first block of 32 that holds any other byte; returns
// the characters taken.
std::size_t Decode(const unsigned char* in, std::size_t n, unsigned char* out);

}  // namespace kestu_cipher::text::base64_avx2
