#pragma once
// Base64 32 characters at a time in AVX2 registers, for x86-64 processors
// that have it (processor.h says; elsewhere nothing is done and 0 taken).
// The callers, base64.cpp, do the rest of each text with the tables.

#include <cstddef>

namespace kestu_cipher::text::base64_avx2 {

// Encodes the n bytes at `in` 24 at a time into 32 characters while 32
// bytes are readable there (`readable` of them, n or more), whole groups of
// three only; returns the bytes taken (the characters written are 4/3 of
// it, and no more are stored).
std::size_t Encode(const unsigned char* in, std::size_t n, std::size_t readable, char* out);

// The same with '+' and '/' written as %2B and %2F, from *out on (three
// times the characters and 32 more writable there); moves *out past them.
std::size_t EncodeEscaped(const unsigned char* in, std::size_t n, std::size_t readable, char** out);

// Decodes n characters (a multiple of 4) 32 at a time into 24 bytes (n / 4
// * 3 + 8 writable at `out`), up to the first block of 32 that holds a
// byte outside the alphabet; the last block of a text of 32 or more ends
// where the text does. Returns the characters taken.
std::size_t Decode(const unsigned char* in, std::size_t n, unsigned char* out);

}  // namespace kestu_cipher::text::base64_avx2
