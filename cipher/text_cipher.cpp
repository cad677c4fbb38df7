/*
 * Chains key derivation, the DES engine and Base64 into a cipher for text, each call using an
 * engine of its own that is released on return.
 */
#include "cipher/text_cipher.h"

#include "cipher/base64.h"
#include "cipher/des_engine.h"
#include "cipher/md5.h"

// Eight digits fill exactly the key length the engine reads.
TextValue DerivedKey(std::string_view keyText) { return Md5Hex(keyText).substr(0, 8); }

TextValue EncryptText(std::string_view text, std::string_view keyText) {
  DesEnginePtr engine = DesEngine::Create();
  const ByteArray enciphered = engine->Encrypt(AsBytes(text), DerivedKey(keyText));
  return Base64Encode(enciphered);
}

TextValue DecryptText(std::string_view text, std::string_view keyText, Base64GroupAction afterEachGroup) {
  DesEnginePtr engine = DesEngine::Create();
  const ByteArray decoded = Base64Decode(text, afterEachGroup);
  return AsText(engine->Decrypt(decoded, DerivedKey(keyText)));
}
