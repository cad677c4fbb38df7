// Runs the agreement cases through the plugin itself (its Encryption and
// Decryption commands from the registry, its two direct cipher exports) and
// through the Windows build of the companion library, and writes what each
// gave, for the comparison with the native tool.
//
//   kestu-cipher-agreement-producer CASES RESULTS
//
// CASES, one tab-separated row per case (texts as hexadecimal GBK bytes):
//   pair  NAME KEY TEXT COMMAND-CIPHER RAW-CIPHER   (the native tool's, unescaped)
//   decipher NAME KEY COMMAND-CIPHER
// RESULTS, a row per case:
//   pair NAME ENCRYPTION DES-ENCRYPT DECRYPTION(hex) DES-DECRYPT(hex)
//        LIB-COMMAND LIB-RAW LIB-COMMAND-DECRYPT(hex) LIB-RAW-DECRYPT(hex)
//   decipher NAME DECRYPTION(hex) LIB-LENIENT-TRIMMED-DECRYPT(hex)
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/hex_text.h"
#include "tests/win32/plugin_call.h"
#include "kestu_cipher/kestu_cipher.h"

namespace {

using hex_text::FromHex;
using hex_text::ToHex;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

using plugin_under_test::DirectDecrypt;
using plugin_under_test::DirectEncrypt;
using plugin_under_test::Plugin;

// Set by a call that showed a box or wrote past its result's NUL: the run fails.
bool failed = false;

// The script's Encryption(a,b) / Decryption(a,b) through the command found
// by name, as a host finds it. An empty key is reached only with a third
// piece after it.
std::string Command(const Plugin& plugin, const char* name, const std::string& text, const std::string& key) {
  const CommandRecord* record = plugin.RecordNamed(name);
  plugin_under_test::CallResult call =
      plugin_under_test::Call(record->Handler, text + "," + key + (key.empty() ? ",x" : ""));
  if (!call.boxes.empty() || call.returnedOther || !call.nothingPastNul) {
    std::cerr << name << " showed a box, returned a stray address or wrote past its NUL\n";
    failed = true;
  }
  return call.delivered;
}

// The companion library on GBK texts; a failure reads as "!" and its status.
std::string Library(bool encrypt, kestu_cipher_form form, const std::string& text, const std::string& key) {
  auto call = encrypt ? kestu_cipher_encrypt : kestu_cipher_decrypt;
  std::size_t length = 0;
  std::vector<char> buffer(4 * text.size() + 64);
  kestu_cipher_status status = call(form, KESTU_CIPHER_ENCODING_GBK, text.data(), text.size(), key.data(),
                                    key.size(), buffer.data(), buffer.size(), &length);
  if (status != KESTU_CIPHER_OK) return std::string("!").append(std::to_string(status));
  std::string result(buffer.data(), length);
  return encrypt ? result : ToHex(result);
}

// The library reading a GBK cipher text as the plugin's Decryption does
// (lenient, trimmed), through a key context; a failure reads as "!".
std::string LibraryAsThePlugin(const std::string& cipherText, const std::string& keyText) {
  kestu_cipher_key* key = nullptr;
  if (kestu_cipher_key_new(KESTU_CIPHER_ENCODING_GBK, keyText.data(), keyText.size(), &key, nullptr) !=
      KESTU_CIPHER_OK)
    return "!key";
  std::vector<char> buffer(cipherText.size() + 64);
  std::size_t length = 0;
  const kestu_cipher_status status = kestu_cipher_key_decrypt(
      key, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_LENIENT | KESTU_CIPHER_FLAG_TRIM, cipherText.data(),
      cipherText.size(), buffer.data(), buffer.size(), &length, nullptr);
  kestu_cipher_key_free(key);
  if (status != KESTU_CIPHER_OK) return std::string("!").append(std::to_string(status));
  return ToHex(std::string(buffer.data(), length));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kestu-cipher-agreement-producer CASES RESULTS\n";
    return 2;
  }
  Plugin plugin;
  if (!plugin.Loaded() || !plugin.RecordNamed("Encryption") || !plugin.RecordNamed("Decryption")) {
    std::cerr << "cannot load Kestu.dll or find its commands and exports\n";
    return 1;
  }
  std::ifstream cases(argv[1], std::ios::binary);
  std::ofstream results(argv[2], std::ios::binary);
  if (!cases || !results) {
    std::cerr << "cannot open " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  int rows = 0;
  for (std::string line; std::getline(cases, line);) {
    std::vector<std::string> f = Fields(line);
    if (f.size() == 6 && f[0] == "pair") {
      std::string key = FromHex(f[2]), text = FromHex(f[3]);
      const std::string& commandCipher = f[4];
      const std::string& rawCipher = f[5];
      results << "pair\t" << f[1] << '\t' << Command(plugin, "Encryption", text, key) << '\t'
              << DirectEncrypt(plugin, text, key) << '\t'
              << ToHex(Command(plugin, "Decryption", commandCipher, key)) << '\t'
              << ToHex(DirectDecrypt(plugin, rawCipher, key)) << '\t'
              << Library(true, KESTU_CIPHER_FORM_COMMAND, text, key) << '\t'
              << Library(true, KESTU_CIPHER_FORM_RAW, text, key) << '\t'
              << Library(false, KESTU_CIPHER_FORM_COMMAND, commandCipher, key) << '\t'
              << Library(false, KESTU_CIPHER_FORM_RAW, rawCipher, key) << '\n';
    } else if (f.size() == 4 && f[0] == "decipher") {
      std::string key = FromHex(f[2]);
      results << "decipher\t" << f[1] << '\t' << ToHex(Command(plugin, "Decryption", f[3], key)) << '\t'
              << LibraryAsThePlugin(f[3], key) << '\n';
    } else {
      std::cerr << "malformed case row: " << line << "\n";
      return 1;
    }
    ++rows;
  }
  results.close();
  if (!results) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << rows << " cases run through the plugin and the library\n";
  return failed ? 1 : 0;
}
