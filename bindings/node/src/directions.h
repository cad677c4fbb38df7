#pragma once
// Encryption and decryption, each as the library calls that serve it. The
// two directions' calls share their signatures, so the addon's code is
// written once for both.

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_node {

struct Direction {
  decltype(&kestu_cipher_encrypt_with_flags) oneShot;
  decltype(&kestu_cipher_key_encrypt) withKey;
  decltype(&kestu_cipher_key_encrypt_batch) batch;
  decltype(&kestu_cipher_encrypt_bound) bound;
  bool asciiResult;  // cipher texts are ASCII
};

inline constexpr Direction kEncryption{kestu_cipher_encrypt_with_flags, kestu_cipher_key_encrypt,
                                       kestu_cipher_key_encrypt_batch, kestu_cipher_encrypt_bound, true};
inline constexpr Direction kDecryption{kestu_cipher_decrypt_with_flags, kestu_cipher_key_decrypt,
                                       kestu_cipher_key_decrypt_batch, kestu_cipher_decrypt_bound, false};

}  // namespace kestu_node
