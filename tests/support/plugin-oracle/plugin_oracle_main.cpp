// plugin-oracle encrypt|decrypt command|raw KEY < lines > lines
// Each UTF-8 line of standard input through the plugin's own code (GBK
// inside), each result a UTF-8 line: Encryption, Decryption (trimmed),
// DES标准加密, DES标准解密. KEY is UTF-8. The reference for the tool's
// --lines output (decrypt: with --trim in the command form).
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/support/plugin-oracle/plugin_oracle.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: plugin-oracle encrypt|decrypt command|raw KEY\n", stderr);
    return 2;
  }
  const std::string action = argv[1], form = argv[2];
  const std::string key = plugin_oracle::Utf8ToGbk(argv[3]);
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string result;
    if (action == "encrypt") {
      const std::string text = plugin_oracle::Utf8ToGbk(line);
      result =
          form == "raw" ? plugin_oracle::EncryptRaw(text, key) : plugin_oracle::EncryptCommand(text, key);
    } else {
      result = plugin_oracle::GbkToUtf8(form == "raw" ? plugin_oracle::DecryptRaw(line, key)
                                                      : plugin_oracle::DecryptCommand(line, key));
    }
    std::cout << result << '\n';
  }
  return 0;
}
