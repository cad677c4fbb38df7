#pragma once
// A key text checked and derived once: the caller's encoding and the DES
// key schedules. Nothing in it changes after Load, so one key serves any
// number of threads; its key material is wiped when it goes.

#include <string_view>

#include "kestu_cipher/fault.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/des_blocks.h"

namespace kestu_cipher::path {

class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // Reads the key text in `encoding` as the GBK bytes a script would hold
  // and derives the DES key from them. A failure names the key and where
  // it is not such a text.
  Failure Load(kestu_cipher_encoding encoding, std::string_view keyText);

  kestu_cipher_encoding Encoding() const { return encoding_; }
  const DesSchedules& Schedules() const { return schedules_; }

 private:
  kestu_cipher_encoding encoding_ = KESTU_CIPHER_ENCODING_UTF8;
  DesSchedules schedules_;  // wiped as it goes
};

}  // namespace kestu_cipher::path
