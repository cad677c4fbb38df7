#pragma once
// The shared vectors for C++ tests: every row of tests/data/vectors.tsv and
// of tests/data/decryption-vectors.tsv, texts and keys as their exact GBK
// bytes. Each file's header says its format. A test program names the
// files in KESTU_VECTORS_FILE and KESTU_DECRYPTION_VECTORS_FILE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <map>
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

struct DecryptionVector {
  std::string name;
  std::string cipher;            // GBK bytes, as given
  std::string key;               // GBK bytes
  std::string decryption;        // what Decryption delivers
  bool decryptionReturnsBuffer;  // else it returns 0
  std::string raw;               // what DES标准解密 returns (empty for null)
  bool rawIsNull;
};

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

using Row = std::map<std::string, std::string>;

// The rows in file order, by column name; an unreadable file, a missing
// column or a malformed row gives no rows and says why in error.
inline std::vector<Row> ReadRows(const char* path, std::initializer_list<const char*> columns,
                                 std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open ") + path;
    return {};
  }
  std::vector<Row> rows;
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Fields(line);
    if (names.empty()) {
      names = f;
      for (const char* name : columns)
        if (std::find(names.begin(), names.end(), name) == names.end()) {
          error = std::string("no column ") + name + " in " + path;
          return {};
        }
      continue;
    }
    if (f.size() != names.size()) {
      error = "a row of " + std::to_string(f.size()) + " fields: " + line.substr(0, 60);
      return {};
    }
    Row row;
    for (std::size_t i = 0; i < f.size(); ++i) row[names[i]] = f[i];
    rows.push_back(row);
  }
  if (rows.empty()) error = std::string("no rows in ") + path;
  return rows;
}

inline std::vector<Vector> Read(const char* path, std::string& error) {
  std::vector<Vector> vectors;
  for (Row& r : ReadRows(path, {"name", "text_gbk", "key_gbk", "command", "raw", "decryption_gbk"}, error))
    vectors.push_back({r["name"], hex_text::FromHex(r["text_gbk"]), hex_text::FromHex(r["key_gbk"]),
                       r["command"], r["raw"], hex_text::FromHex(r["decryption_gbk"])});
  return vectors;
}

inline std::vector<DecryptionVector> ReadDecryption(const char* path, std::string& error) {
  std::vector<DecryptionVector> vectors;
  for (Row& r : ReadRows(path,
                         {"name", "cipher_gbk", "key_gbk", "decryption_gbk", "decryption_returns", "raw_gbk",
                          "raw_returns"},
                         error)) {
    const std::string& returns = r["decryption_returns"];
    const std::string& raw = r["raw_returns"];
    if ((returns != "address" && returns != "0") || (raw != "text" && raw != "null")) {
      error = r["name"] + ": decryption_returns " + returns + ", raw_returns " + raw;
      return {};
    }
    vectors.push_back({r["name"], hex_text::FromHex(r["cipher_gbk"]), hex_text::FromHex(r["key_gbk"]),
                       hex_text::FromHex(r["decryption_gbk"]), returns == "address",
                       hex_text::FromHex(r["raw_gbk"]), raw == "null"});
  }
  return vectors;
}

// A fixture over the rows of vectors.tsv, read once for the program; every
// test fails when there are none.
class VectorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vectors_ = Read(KESTU_VECTORS_FILE, error_); }
  void SetUp() override { ASSERT_FALSE(vectors_.empty()) << error_; }
  static inline std::vector<Vector> vectors_;
  static inline std::string error_;
};

}  // namespace vector_file
