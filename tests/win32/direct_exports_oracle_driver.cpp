// Calls the direct cipher exports of Kestu.dll on requests listed in a file
// and writes their results, for cipher_oracle.py to check outside Windows.
//   direct-exports-oracle-driver REQUESTS ANSWERS
// Request lines: "encrypt" or "export-decrypt", the text and the key in
// hexadecimal ("." for the empty text). Answer lines: the returned text in
// hexadecimal, or "-" for a null address.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/hex_text.h"
#include "tests/win32/plugin_under_test.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: direct-exports-oracle-driver REQUESTS ANSWERS\n";
    return 2;
  }
  plugin_under_test::Plugin kestu;
  if (!kestu.encrypt || !kestu.decrypt) {
    std::cerr << "Kestu.dll or its cipher exports not found\n";
    return 1;
  }
  std::ifstream requests(argv[1]);
  std::ofstream answers(argv[2]);
  std::string line;
  while (std::getline(requests, line)) {
    std::istringstream fields(line);
    std::string operation, text, key;
    fields >> operation >> text >> key;
    DirectCipherExport cipher = nullptr;
    if (operation == "encrypt") cipher = kestu.encrypt;
    if (operation == "export-decrypt") cipher = kestu.decrypt;
    if (!cipher) {
      std::cerr << "bad request: " << line << "\n";
      return 2;
    }
    const char* result = cipher(hex_text::FromHex(text).c_str(), hex_text::FromHex(key).c_str());
    answers << (result ? hex_text::ToHex(result) : std::string("-")) << '\n';
  }
  return 0;
}
