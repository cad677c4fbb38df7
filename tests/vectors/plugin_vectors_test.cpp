// Kestu.dll against every row of the shared vectors: its Encryption and
// Decryption commands from the registry, its two direct cipher exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/escaped_base64.h"
#include "tests/vectors/vector_file.h"
#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::CallResult;
using vector_file::Vector;

class PluginVectors : public vector_file::VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    ASSERT_TRUE(plugin_.Loaded()) << "cannot load Kestu.dll: " << plugin_.LoadError();
  }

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

}  // namespace
