#pragma once
// The plugin loaded with its Encryption and Decryption records found, for
// the tests that call the two commands through the registry.
#include <gtest/gtest.h>

#include <string>

#include "tests/win32/plugin_call.h"

class CryptoCommandsFixture : public testing::Test {
 protected:
  using CallResult = plugin_under_test::CallResult;

  void SetUp() override {
    ASSERT_TRUE(plugin_.Loaded());
    encryption_ = plugin_.Record(plugin_under_test::kEncryptionIndex);
    decryption_ = plugin_.Record(plugin_under_test::kDecryptionIndex);
    ASSERT_TRUE(encryption_ && decryption_);
  }

  // A command called with a null or given parameter text.
  static CallResult Call(const CommandRecord* command, const char* parameterText) {
    return plugin_under_test::Call(command->Handler, parameterText);
  }
  static CallResult Call(const CommandRecord* command, const std::string& parameterText) {
    return plugin_under_test::Call(command->Handler, parameterText);
  }
  CallResult Encrypt(const std::string& parameters) { return Call(encryption_, parameters); }
  CallResult Decrypt(const std::string& parameters) { return Call(decryption_, parameters); }
  // The text cipher on exactly these bytes, through the plugin's own export.
  std::string DirectEncrypt(const std::string& text, const std::string& key) {
    return plugin_under_test::DirectEncrypt(plugin_, text, key);
  }

  plugin_under_test::Plugin plugin_;
  const CommandRecord* encryption_ = nullptr;
  const CommandRecord* decryption_ = nullptr;
};
