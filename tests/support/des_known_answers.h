#pragma once
// The published DES known answers (tests/data/des-known-answers.tsv): a
// row per entry of its five tables, read for every DES engine's tests.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/hex_text.h"

namespace des_known_answers {

using Bytes = std::vector<std::uint8_t>;

struct Row {
  std::string table;
  Bytes key, plain, cipher;

  // "variable-key key 8001010101010101 block 0000000000000000", for messages.
  std::string Name() const {
    return table + " key " + hex_text::ToHex(Text(key)) + " block " + hex_text::ToHex(Text(plain));
  }

 private:
  static std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

inline Bytes FromHex(const std::string& hex) {
  const std::string bytes = hex_text::FromHex(hex);
  return Bytes(bytes.begin(), bytes.end());
}

// Every row of the file; none when it cannot be read (the tests check the
// five tables are there).
inline std::vector<Row> Read(const char* path) {
  std::vector<Row> rows;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("table\t", 0) == 0) continue;
    std::istringstream fields(line);
    std::string table, key, plain, cipher;
    fields >> table >> key >> plain >> cipher;
    rows.push_back({table, FromHex(key), FromHex(plain), FromHex(cipher)});
  }
  return rows;
}

}  // namespace des_known_answers
