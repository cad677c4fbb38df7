// Kestu.dll against every row of the shared vectors and of the decryption
// vectors: its Encryption and Decryption commands from the registry, its two
// direct cipher exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/escaped_base64.h"
#include "tests/vectors/vector_file.h"
#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::CallResult;
using vector_file::DecryptionVector;
using vector_file::Vector;

// The plugin as a script meets it.
class ScriptSide {
 protected:
  // The script's call: an empty key is a piece only with a third one after it.
  CallResult Call(const char* command, const std::string& text, const std::string& key) {
    const CommandRecord* record = plugin_.RecordNamed(command);
    EXPECT_NE(record, nullptr) << command;
    if (!record) return {};
    std::string parameters = text + "," + key + (key.empty() ? ",x" : "");
    CallResult call = plugin_under_test::Call(record->Handler, parameters);
    EXPECT_TRUE(call.boxes.empty()) << command << " showed a box";
    EXPECT_TRUE(call.nothingPastNul) << command << " wrote past its text";
    return call;
  }

  static std::string Text(const char* result) { return result ? result : "(null)"; }

  plugin_under_test::Plugin plugin_;
};

class PluginVectors : public vector_file::VectorTest, protected ScriptSide {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    ASSERT_TRUE(plugin_.Loaded()) << "cannot load Kestu.dll: " << plugin_.LoadError();
  }
};

class PluginDecryptionVectors : public ::testing::Test, protected ScriptSide {
 protected:
  static void SetUpTestSuite() {
    vectors_ = vector_file::ReadDecryption(KESTU_DECRYPTION_VECTORS_FILE, error_);
  }
  void SetUp() override {
    ASSERT_FALSE(vectors_.empty()) << error_;
    ASSERT_TRUE(plugin_.Loaded()) << "cannot load Kestu.dll: " << plugin_.LoadError();
  }
  static inline std::vector<DecryptionVector> vectors_;
  static inline std::string error_;
};

TEST_F(PluginVectors, EncryptionDeliversTheCommandForm) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    CallResult call = Call("Encryption", v.text, v.key);
    EXPECT_EQ(call.delivered, v.command);
    EXPECT_TRUE(call.returnedBuffer);
  }
}

// Decryption undoes no escape: a reply for a script is plain Base64. It
// delivers the text trimmed, and returns 0 only when the text was empty.
TEST_F(PluginVectors, DecryptionOfThePlainBase64DeliversTheTrimmedText) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    CallResult call = Call("Decryption", escaped_base64::Unescape(v.command), v.key);
    EXPECT_EQ(call.delivered, v.decryption);
    EXPECT_EQ(call.returnedBuffer, !v.text.empty());
    EXPECT_FALSE(call.returnedOther);
  }
}

TEST_F(PluginVectors, DirectEncryptGivesTheRawForm) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Text(plugin_.encrypt(v.text.c_str(), v.key.c_str())), v.raw);
  }
}

TEST_F(PluginVectors, DirectDecryptGivesTheTextBack) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    const char* text = plugin_.decrypt(v.raw.c_str(), v.key.c_str());
    if (v.text.empty())
      EXPECT_EQ(text, nullptr);
    else
      EXPECT_EQ(Text(text), v.text);
  }
}

TEST_F(PluginDecryptionVectors, DecryptionDeliversAndReturnsWhatTheRowSays) {
  for (const DecryptionVector& v : vectors_) {
    SCOPED_TRACE(v.name);
    CallResult call = Call("Decryption", v.cipher, v.key);
    EXPECT_FALSE(call.untouched);
    EXPECT_EQ(call.delivered, v.decryption);
    EXPECT_EQ(call.returnedBuffer, v.decryptionReturnsBuffer);
    EXPECT_FALSE(call.returnedOther);
  }
}

TEST_F(PluginDecryptionVectors, DirectDecryptReturnsWhatTheRowSays) {
  for (const DecryptionVector& v : vectors_) {
    SCOPED_TRACE(v.name);
    const char* text = plugin_.decrypt(v.cipher.c_str(), v.key.c_str());
    if (v.rawIsNull)
      EXPECT_EQ(text, nullptr) << Text(text);
    else
      EXPECT_EQ(Text(text), v.raw);
  }
}

}  // namespace
