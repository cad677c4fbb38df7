#pragma once
// The shared vectors (tests/data/vectors.tsv) for C++ tests: every row, its
// texts and keys as the exact GBK bytes. The file's header says the format.
// A test program names the file in KESTU_VECTORS_FILE.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/hex_text.h"

namespace vector_file {

struct Vector {
  std::string name;
  std::string text;        // GBK bytes
  std::string key;         // GBK bytes
  std::string command;     // what Encryption delivers (escaped)
  std::string raw;         // what DES标准加密 returns
  std::string decryption;  // GBK bytes Decryption delivers for the unescaped command form
};

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// The rows in file order; an unreadable file or a malformed row gives no rows
// and says why in error.
inline std::vector<Vector> Read(const char* path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open ") + path;
    return {};
  }
  std::vector<Vector> rows;
  std::map<std::string, std::size_t> column;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Fields(line);
    if (column.empty()) {
      for (std::size_t i = 0; i < f.size(); ++i) column[f[i]] = i;
      for (const char* name : {"name", "text_gbk", "key_gbk", "command", "raw", "decryption_gbk"})
        if (!column.count(name)) {
          error = std::string("no column ") + name;
          return {};
        }
      continue;
    }
    if (f.size() != column.size()) {
      error = "a row of " + std::to_string(f.size()) + " fields: " + line.substr(0, 60);
      return {};
    }
    auto at = [&](const char* name) { return f[column[name]]; };
    rows.push_back({at("name"), hex_text::FromHex(at("text_gbk")), hex_text::FromHex(at("key_gbk")),
                    at("command"), at("raw"), hex_text::FromHex(at("decryption_gbk"))});
  }
  if (rows.empty()) error = std::string("no rows in ") + path;
  return rows;
}

// A fixture over the file's rows, read once for the program; every test
// fails when there are none.
class VectorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vectors_ = Read(KESTU_VECTORS_FILE, error_); }
  void SetUp() override { ASSERT_FALSE(vectors_.empty()) << error_; }
  static inline std::vector<Vector> vectors_;
  static inline std::string error_;
};

}  // namespace vector_file
