// Re-entrancy: the Base64 decoder dispatches the thread's waiting messages
// after every group, so a window procedure of the host can call back into
// the plugin in the middle of a decryption. A message is posted to a window
// of this thread before the outer call; its procedure makes the inner call.
// Both must complete with the results the rules give, the inner one valid
// while its handler runs, and repeated nesting must not leak.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/escaped_base64.h"
#include "tests/win32/load_cycles.h"
#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::Call;
using plugin_under_test::DirectDecrypt;
using plugin_under_test::DirectEncrypt;
using plugin_under_test::kDecryptionIndex;
using plugin_under_test::kEncryptionIndex;
using plugin_under_test::Plugin;

constexpr UINT kCallBack = WM_APP + 1;
constexpr char kKey[] = "\xC3\xDC\xD4\xBF";  // "密钥"

// A message-only window whose procedure runs whatever the test gives it.
class CallBackWindow {
 public:
  CallBackWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KestuReentrancyTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("KestuReentrancyTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  CallBackWindow(const CallBackWindow&) = delete;
  CallBackWindow& operator=(const CallBackWindow&) = delete;
  ~CallBackWindow() { DestroyWindow(window_); }

  HWND Handle() const { return window_; }
  // Runs action at the next dispatch of this thread's messages.
  void PostCall(std::function<void()> action) {
    pending_ = std::move(action);
    PostMessageA(window_, kCallBack, 0, 0);
  }
  int Runs() const { return runs_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CallBackWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message != kCallBack || !self) return DefWindowProcA(window, message, wParam, lParam);
    ++self->runs_;
    std::function<void()> action = std::move(self->pending_);
    self->pending_ = nullptr;
    if (action) action();
    return 0;
  }

  HWND window_ = nullptr;
  std::function<void()> pending_;
  int runs_ = 0;
};

class Reentrancy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin_.Loaded() && plugin_.HandlerOf(kEncryptionIndex) &&
                plugin_.HandlerOf(kDecryptionIndex));
    ASSERT_TRUE(window_.Handle());
    outerCipher_ = Encrypt(kOuterPlain);
    innerCipher_ = Encrypt(kInnerPlain);
  }

  // The direct exports under kKey, and the raw export for a call whose
  // result is read while the handler still runs.
  std::string Encrypt(const std::string& text) const { return DirectEncrypt(plugin_, text, kKey); }
  std::string Decrypt(const std::string& text) const { return DirectDecrypt(plugin_, text, kKey); }
  const char* RawDecrypt(const std::string& text) const { return plugin_.decrypt(text.c_str(), kKey); }

  // The two commands with a 4096-byte buffer.
  std::string Encryption(const std::string& parameters) const {
    return Call(plugin_.HandlerOf(kEncryptionIndex), parameters.c_str(), 4096).delivered;
  }
  std::string Decryption(const std::string& parameters) const {
    return Call(plugin_.HandlerOf(kDecryptionIndex), parameters.c_str(), 4096).delivered;
  }

  // The Decryption command's parameters for a plain text: Encryption's
  // result, unescaped, and the key.
  std::string DecryptionParameters(const std::string& plain) const {
    return escaped_base64::Unescape(Encryption(plain + "," + kKey)) + "," + kKey;
  }

  static inline const std::string kOuterPlain =
      "outer \xB2\xE2\xCA\xD4 text long enough for many groups";  // "测试"
  static inline const std::string kInnerPlain = "inner";

  Plugin plugin_;
  CallBackWindow window_;
  std::string outerCipher_, innerCipher_;
};

TEST_F(Reentrancy, DirectDecryptFromInsideADirectDecrypt) {
  std::string innerSeen;
  window_.PostCall([&] {
    const char* inner = RawDecrypt(innerCipher_);
    // Valid for as long as the handler runs.
    innerSeen = inner ? inner : "";
  });
  const char* outer = RawDecrypt(outerCipher_);
  EXPECT_EQ(window_.Runs(), 1) << "the decoder dispatched the waiting message";
  EXPECT_EQ(innerSeen, kInnerPlain);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(std::string(outer), kOuterPlain);
}

TEST_F(Reentrancy, NestedThreeDeep) {
  // Each level posts the next before its own decryption.
  std::string seen[3];
  std::function<void(int)> level = [&](int depth) {
    if (depth + 1 < 3) window_.PostCall([&, depth] { level(depth + 1); });
    const std::string cipher = Encrypt("level " + std::to_string(depth));
    const char* result = RawDecrypt(cipher);
    seen[depth] = result ? result : "";
  };
  level(0);
  EXPECT_EQ(window_.Runs(), 2);
  for (int depth = 0; depth < 3; ++depth) EXPECT_EQ(seen[depth], "level " + std::to_string(depth));
}

TEST_F(Reentrancy, EveryEntryFromInsideBothDecryptions) {
  const std::string innerParameters = DecryptionParameters(kInnerPlain);
  const std::string outerParameters = DecryptionParameters(kOuterPlain);
  struct Inner {
    const char* name;
    std::function<std::string()> call;
    std::string expected;
  };
  const std::string innerBareCipher = innerCipher_;
  const std::string expectedEncryption = Encryption(kInnerPlain + "," + kKey);
  const Inner inners[] = {
      {"DES standard decrypt", [&] { return Decrypt(innerCipher_); }, kInnerPlain},
      {"DES standard encrypt", [&] { return Encrypt(kInnerPlain); }, innerBareCipher},
      {"Decryption", [&] { return Decryption(innerParameters); }, kInnerPlain},
      {"Encryption", [&] { return Encryption(kInnerPlain + "," + kKey); }, expectedEncryption},
  };
  for (const auto& inner : inners) {
    for (bool outerIsCommand : {false, true}) {
      std::string innerSeen;
      int runsBefore = window_.Runs();
      window_.PostCall([&] { innerSeen = inner.call(); });
      std::string outer = outerIsCommand ? Decryption(outerParameters) : Decrypt(outerCipher_);
      const char* where = outerIsCommand ? "inside Decryption" : "inside DES standard decrypt";
      EXPECT_EQ(window_.Runs(), runsBefore + 1) << inner.name << " " << where;
      EXPECT_EQ(innerSeen, inner.expected) << inner.name << " " << where;
      EXPECT_EQ(outer, kOuterPlain) << inner.name << " " << where;
    }
  }
}

TEST_F(Reentrancy, RepeatedNestingDoesNotLeak) {
  auto nestOnce = [&] {
    std::string innerSeen;
    window_.PostCall([&] { innerSeen = Decrypt(innerCipher_); });
    std::string outer = Decrypt(outerCipher_);
    return outer == kOuterPlain && innerSeen == kInnerPlain;
  };
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(nestOnce());
  SIZE_T before = load_cycles::CommittedPrivateBytes();
  constexpr int kRounds = 5000;
  int correct = 0;
  for (int i = 0; i < kRounds; ++i) correct += nestOnce();
  SIZE_T after = load_cycles::CommittedPrivateBytes();
  std::printf("%d nested decryptions: committed private bytes %lu before, %lu after\n", kRounds,
              static_cast<unsigned long>(before), static_cast<unsigned long>(after));
  EXPECT_EQ(correct, kRounds);
  EXPECT_LE(after, before + (1 << 20));
}

}  // namespace
