// The direct cipher exports of Kestu.dll: known cipher texts, empty and null
// arguments, the result slots' lifetime, and the window messages that the
// decoder dispatches while a posted quit message stays queued.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win32/plugin_under_test.h"

namespace {

using plugin_under_test::Plugin;

std::string TextAt(const char* address) { return address ? std::string(address) : std::string("<null>"); }

class DirectExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(plugin_.Module(), nullptr) << plugin_under_test::PluginPath().text;
    encrypt_ = plugin_.encrypt;
    decrypt_ = plugin_.decrypt;
    ASSERT_NE(encrypt_, nullptr);
    ASSERT_NE(decrypt_, nullptr);
  }

  Plugin plugin_;
  DirectCipherExport encrypt_ = nullptr;
  DirectCipherExport decrypt_ = nullptr;
};

// Cipher texts made with the openssl command line: DES-ECB under the first
// 8 hexadecimal digits of MD5(key), then Base64.
TEST_F(DirectExports, EncipherAndDecipherKnownTexts) {
  struct Case {
    const char* text;
    const char* key;
    const char* cipherText;
  } cases[] = {
      {"hello", "key", "0MrxnB1oj3I="},
      {"\xC4\xE3\xBA\xC3" /* 你好 */, "\xC3\xDC\xD4\xBF" /* 密钥 */, "0bzIMgTCWks="},
      {"Kestu plugin text of 27 b.", "k", "mt1hBWVIsmLoxbV9wElh2y70kck3J9Y4GNH7U+HfQsY="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextAt(encrypt_(c.text, c.key)), c.cipherText) << c.text;
    EXPECT_EQ(TextAt(decrypt_(c.cipherText, c.key)), c.text) << c.cipherText;
  }
}

TEST_F(DirectExports, NullArgumentsActAsEmptyTextsAndAnEmptyResultIsNull) {
  EXPECT_EQ(TextAt(encrypt_(nullptr, nullptr)), "0GVy49f1wcc=");
  EXPECT_EQ(TextAt(encrypt_("", "")), "0GVy49f1wcc=");
  EXPECT_EQ(TextAt(encrypt_("", nullptr)), "0GVy49f1wcc=");
  EXPECT_EQ(decrypt_("0GVy49f1wcc=", nullptr), nullptr);
  EXPECT_EQ(decrypt_("0GVy49f1wcc=", ""), nullptr);
  EXPECT_EQ(decrypt_(nullptr, "key"), nullptr);
  EXPECT_EQ(decrypt_("", nullptr), nullptr);
}

TEST_F(DirectExports, AnEncryptResultLastsUntilTheNextEncrypt) {
  const char* first = encrypt_("hello", "key");
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(TextAt(decrypt_(first, "key")), "hello");
    EXPECT_EQ(decrypt_("0GVy49f1wcc=", ""), nullptr);
  }
  EXPECT_EQ(std::string(first), "0MrxnB1oj3I=");
  const char* decrypted = decrypt_("0MrxnB1oj3I=", "key");
  ASSERT_NE(decrypted, nullptr);
  // An encrypt call leaves the last decrypt result alone.
  EXPECT_EQ(TextAt(encrypt_("other", "key")), TextAt(encrypt_("other", "key")));
  EXPECT_EQ(std::string(decrypted), "hello");
}

// A window that counts the messages it gets and, when asked, calls the
// decrypt export from inside the dispatch.
struct Listener {
  int received = 0;
  bool insideDecrypt = false;
  DirectCipherExport decrypt = nullptr;
  std::string innerResult;
};
Listener* listener = nullptr;
constexpr UINT kCount = WM_APP + 1;
constexpr UINT kReenter = WM_APP + 2;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCount) {
    ++listener->received;
    return 0;
  }
  if (message == kReenter) {
    ++listener->received;
    listener->innerResult = TextAt(listener->decrypt("0MrxnB1oj3I=", "key"));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class DirectExportsMessages : public DirectExports {
 protected:
  void SetUp() override {
    DirectExports::SetUp();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ListenerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KestuDecodeListener";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "KestuDecodeListener", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    state_.decrypt = decrypt_;
    listener = &state_;
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    listener = nullptr;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    DirectExports::TearDown();
  }

  HWND window_ = nullptr;
  Listener state_;
};

TEST_F(DirectExportsMessages, DecryptDispatchesPostedMessagesAndLeavesQuitQueued) {
  ASSERT_TRUE(PostMessageA(window_, kCount, 0, 0));
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kCount, 0, 0));
  PostQuitMessage(7);
  EXPECT_EQ(TextAt(decrypt_("0MrxnB1oj3I=", "key")), "hello");
  EXPECT_EQ(state_.received, 1);  // the window's message, dispatched during the decode
  // What is left: the quit message alone; the thread message was fetched.
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(DirectExportsMessages, EncryptDispatchesNothing) {
  ASSERT_TRUE(PostMessageA(window_, kCount, 0, 0));
  EXPECT_EQ(TextAt(encrypt_("hello", "key")), "0MrxnB1oj3I=");
  EXPECT_EQ(state_.received, 0);
  MSG message;
  EXPECT_TRUE(PeekMessageA(&message, window_, kCount, kCount, PM_NOREMOVE));
}

TEST_F(DirectExportsMessages, ADecryptCalledFromADispatchedMessageLeavesTheOuterResult) {
  ASSERT_TRUE(PostMessageA(window_, kReenter, 0, 0));
  const char* outer = decrypt_("0bzIMgTCWks=", "\xC3\xDC\xD4\xBF");
  EXPECT_EQ(state_.received, 1);
  EXPECT_EQ(state_.innerResult, "hello");
  EXPECT_EQ(TextAt(outer), "\xC4\xE3\xBA\xC3");
}

}  // namespace
