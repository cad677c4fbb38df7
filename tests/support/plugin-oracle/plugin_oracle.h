#pragma once
// The plugin's own code, built natively, as what the server side is checked
// against: the command form (commands/command_form) over a re-encoding by
// glibc's CP936 that reads and writes as the plugin's stream component does
// for texts GBK holds, the raw form (the direct exports' text cipher), and
// the trimming of the Decryption command's delivery. Texts are GBK bytes.
#include <string>
#include <string_view>

namespace plugin_oracle {

// What Encryption(text, key) delivers.
std::string EncryptCommand(std::string_view text, std::string_view key);
// What Decryption(cipherText, key) delivers (trimmed).
std::string DecryptCommand(std::string_view cipherText, std::string_view key);
// The Decryption command's trimming of the text it delivers.
std::string Trim(std::string_view gbk);
// What DES标准加密 and DES标准解密 return.
std::string EncryptRaw(std::string_view text, std::string_view key);
std::string DecryptRaw(std::string_view cipherText, std::string_view key);

// glibc's CP936 <-> UTF-8, for tests that hold UTF-8 texts; throws nothing,
// an invalid text gives the empty string.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace plugin_oracle
