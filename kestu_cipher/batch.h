#pragma once
// Many texts under one key: every text run on its own, the results laid out
// one after another in the caller's buffer. The one loop over a batch, so
// that a faster one can take its place.

#include <cstddef>

#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/requests.h"

namespace kestu_cipher {

enum class Direction { kEncrypt, kDecrypt };

// The arguments are checked by the caller. Returns OK or OUTPUT_TOO_SMALL
// as kestu_cipher_key_encrypt_batch describes; throws std::bad_alloc.
kestu_cipher_status RunBatch(const Key& key, Direction direction, kestu_cipher_form form,
                             kestu_cipher_flags flags, const kestu_cipher_span* texts, std::size_t count,
                             char* out, std::size_t outCapacity, std::size_t* outLength,
                             kestu_cipher_result* results);

}  // namespace kestu_cipher
