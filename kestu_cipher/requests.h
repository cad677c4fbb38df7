#pragma once
// Encryption and decryption as the C interface asks for them: the caller's
// texts checked and turned into the GBK a script would hold, the form's path
// (strict or lenient), and the result turned back into the caller's
// encoding. A failure says which input failed and where.

#include <cstddef>
#include <string>
#include <string_view>

#include "cipher/des_engine.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher {

struct Outcome {
  kestu_cipher_status status = KESTU_CIPHER_OK;
  kestu_cipher_input input = KESTU_CIPHER_INPUT_NONE;
  std::size_t offset = 0;  // in that input, as the caller gave it

  bool Ok() const { return status == KESTU_CIPHER_OK; }
};

// A key text checked and derived once. Every operation is const and keeps
// its work in its own frame, so one key serves any number of threads.
class Key {
 public:
  // The key text in the caller's encoding; the outcome says whether it can be
  // used, and Encrypt and Decrypt need a key that could.
  Key(kestu_cipher_encoding encoding, std::string_view keyText);

  const Outcome& Checked() const { return checked_; }
  kestu_cipher_encoding Encoding() const { return encoding_; }

  Outcome Encrypt(kestu_cipher_form form, kestu_cipher_flags flags, std::string_view text,
                  std::string& result) const;
  Outcome Decrypt(kestu_cipher_form form, kestu_cipher_flags flags, std::string_view cipherText,
                  std::string& result) const;

 private:
  kestu_cipher_encoding encoding_;
  Outcome checked_;
  std::string gbk_;      // the key as a script holds it
  DesEnginePtr engine_;  // round keys of the derived key, for the strict reading
};

}  // namespace kestu_cipher
