// Runs Encryption and Decryption calls listed in a file through the plugin's
// registry and writes what each delivered, for checks made outside Windows.
//   crypto-commands-batch INPUT OUTPUT
// Input lines: "E" or "D", a tab, the parameter text in hexadecimal.
// Output lines: "buffer" or "null" (what the handler returned), a tab, the
// delivered text in hexadecimal.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/hex_text.h"
#include "tests/win32/plugin_call.h"

using hex_text::FromHex;
using hex_text::ToHex;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crypto-commands-batch INPUT OUTPUT\n";
    return 2;
  }
  plugin_under_test::Plugin kestu;
  CommandHandler encryption = kestu.HandlerOf(plugin_under_test::kEncryptionIndex);
  CommandHandler decryption = kestu.HandlerOf(plugin_under_test::kDecryptionIndex);
  if (!kestu.Loaded() || !encryption || !decryption) {
    std::cerr << "Kestu.dll or its commands not found\n";
    return 1;
  }
  std::ifstream input(argv[1]);
  std::ofstream output(argv[2]);
  std::string line;
  int calls = 0;
  while (std::getline(input, line)) {
    if (line.size() < 2 || line[1] != '\t' || (line[0] != 'E' && line[0] != 'D')) {
      std::cerr << "bad input line: " << line << "\n";
      return 2;
    }
    plugin_under_test::CallResult call =
        plugin_under_test::Call(line[0] == 'E' ? encryption : decryption, FromHex(line.substr(2)));
    if (!call.boxes.empty() || call.returnedOther || !call.nothingPastNul) {
      std::cerr << "call " << calls + 1 << " showed a box, returned a stray address or wrote past its NUL\n";
      return 1;
    }
    output << (call.returnedBuffer ? "buffer" : "null") << '\t' << ToHex(call.delivered) << '\n';
    ++calls;
  }
  return output.good() ? 0 : 1;
}
