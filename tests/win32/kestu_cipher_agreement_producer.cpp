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
//   decipher NAME DECRYPTION(hex) LIB-COMMAND-DECRYPT(hex)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kestu-cipher/kestu_cipher.h"

namespace {

struct CommandRecord {
  char* name;
  char* prototype;
  char*(__stdcall* handler)(const char* parameterText, char* resultBuffer);
  std::int32_t parameterCount;
};

using GetCommandCountFn = std::int32_t(__stdcall*)();
using GetCommandFn = CommandRecord**(__stdcall*)(std::int32_t index);
using DirectCipherFn = const char*(__stdcall*)(const char* text, const char* key);

// "DES标准加密" and "DES标准解密" as GBK bytes.
const char kDirectEncryptName[] = "DES\xB1\xEA\xD7\xBC\xBC\xD3\xC3\xDC";
const char kDirectDecryptName[] = "DES\xB1\xEA\xD7\xBC\xBD\xE2\xC3\xDC";

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class Plugin {
 public:
  bool Load(const char* path) {
    module_ = LoadLibraryA(path);
    if (!module_) return false;
    auto count = Export<GetCommandCountFn>(module_, "GetCommandCount");
    auto get = Export<GetCommandFn>(module_, "GetCommand");
    encrypt_ = Export<DirectCipherFn>(module_, kDirectEncryptName);
    decrypt_ = Export<DirectCipherFn>(module_, kDirectDecryptName);
    if (!count || !get || !encrypt_ || !decrypt_) return false;
    for (std::int32_t i = 0; i < count(); ++i) {
      CommandRecord* record = *get(i);
      if (std::strcmp(record->name, "Encryption") == 0) encryption_ = record->handler;
      if (std::strcmp(record->name, "Decryption") == 0) decryption_ = record->handler;
    }
    return encryption_ && decryption_;
  }

  // The script's Encryption(a,b) / Decryption(a,b). An empty key is reached
  // only with a third piece after it.
  std::string Encryption(const std::string& text, const std::string& key) {
    return Command(encryption_, text, key);
  }
  std::string Decryption(const std::string& text, const std::string& key) {
    return Command(decryption_, text, key);
  }

  std::string DirectEncrypt(const std::string& text, const std::string& key) {
    const char* result = encrypt_(text.c_str(), key.c_str());
    return result ? result : "";
  }
  std::string DirectDecrypt(const std::string& text, const std::string& key) {
    const char* result = decrypt_(text.c_str(), key.c_str());
    return result ? result : "";
  }

 private:
  std::string Command(char*(__stdcall* handler)(const char*, char*), const std::string& text,
                      const std::string& key) {
    std::string parameters = text + "," + key + (key.empty() ? ",x" : "");
    std::vector<char> buffer(8 * parameters.size() + 4096, '\0');
    handler(parameters.c_str(), buffer.data());
    return buffer.data();
  }

  HMODULE module_ = nullptr;
  char*(__stdcall* encryption_)(const char*, char*) = nullptr;
  char*(__stdcall* decryption_)(const char*, char*) = nullptr;
  DirectCipherFn encrypt_ = nullptr;
  DirectCipherFn decrypt_ = nullptr;
};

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kestu-cipher-agreement-producer CASES RESULTS\n";
    return 2;
  }
  Plugin plugin;
  if (!plugin.Load("Kestu.dll")) {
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
      results << "pair\t" << f[1] << '\t' << plugin.Encryption(text, key) << '\t'
              << plugin.DirectEncrypt(text, key) << '\t' << ToHex(plugin.Decryption(commandCipher, key))
              << '\t' << ToHex(plugin.DirectDecrypt(rawCipher, key)) << '\t'
              << Library(true, KESTU_CIPHER_FORM_COMMAND, text, key) << '\t'
              << Library(true, KESTU_CIPHER_FORM_RAW, text, key) << '\t'
              << Library(false, KESTU_CIPHER_FORM_COMMAND, commandCipher, key) << '\t'
              << Library(false, KESTU_CIPHER_FORM_RAW, rawCipher, key) << '\n';
    } else if (f.size() == 4 && f[0] == "decipher") {
      std::string key = FromHex(f[2]);
      results << "decipher\t" << f[1] << '\t' << ToHex(plugin.Decryption(f[3], key)) << '\t'
              << Library(false, KESTU_CIPHER_FORM_COMMAND, f[3], key) << '\n';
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
  return 0;
}
