// Runs the cipher core on requests listed in a file, one a line: an
// operation name and its arguments in hexadecimal ("." for none), separated
// by spaces. Writes one line of hexadecimal per request ("-" for a null
// result). cipher_oracle.py writes the requests and checks the answers.
//   cipher-oracle-driver REQUESTS ANSWERS
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cipher/base64.h"
#include "cipher/des_engine.h"
#include "cipher/direct_exports.h"
#include "cipher/md5.h"
#include "cipher/text_cipher.h"
#include "core/values.h"
#include "tests/support/hex_text.h"

namespace {

using hex_text::FromHex;
using hex_text::ToHex;

std::string ToHex(const ByteArray& bytes) {
  return ToHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Answer(const std::string& operation, const std::string& a, const std::string& b) {
  if (operation == "decode") return ToHex(Base64Decode(a));
  if (operation == "encode") return ToHex(Base64Encode(AsBytes(a)));
  if (operation == "md5") return ToHex(Md5Hex(a));
  if (operation == "encrypt") return ToHex(EncryptText(a, b));
  if (operation == "decrypt") return ToHex(DecryptText(a, b));
  if (operation == "unpad") return ToHex(DesEngine::Create()->Unpad(AsBytes(a)));
  if (operation == "export-decrypt") {
    const char* result = DesStandardDecrypt(a.c_str(), b.c_str());
    return result ? ToHex(std::string_view(result)) : "-";
  }
  return "unknown operation " + operation;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cipher-oracle-driver REQUESTS ANSWERS\n";
    return 2;
  }
  std::ifstream requests(argv[1]);
  std::ofstream answers(argv[2]);
  std::string line;
  while (std::getline(requests, line)) {
    std::istringstream fields(line);
    std::string operation, a, b;
    fields >> operation >> a >> b;
    answers << Answer(operation, FromHex(a), FromHex(b)) << '\n';
  }
  ReleaseDirectResults();
  return 0;
}
