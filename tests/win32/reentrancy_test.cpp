// Re-entrancy: the Base64 decoder dispatches the thread's waiting messages
// after every group, so a window procedure of the host can call back into
// the plugin in the middle of a decryption. A message is posted to a window
// of this thread before the outer call; its procedure makes the inner call.
// Both must complete with the results the rules give, the inner one valid
// while its handler runs, and repeated nesting must not leak.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/win32/hostile_plugin.h"

namespace {

using hostile::Plugin;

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
    ASSERT_TRUE(plugin_.Loaded());
    ASSERT_TRUE(window_.Handle());
    outerCipher_ = plugin_.Encrypt(outerPlain_, kKey);
    innerCipher_ = plugin_.Encrypt(innerPlain_, kKey);
  }

  // The Decryption command's parameters for a plain text: Encryption's
  // result, unescaped, and the key.
  std::string DecryptionParameters(const std::string& plain) {
    auto encrypted = Plugin::Call(plugin_.Encryption(), plain + "," + kKey, 4096);
    return hostile::Unescape(encrypted.delivered) + "," + kKey;
  }

  Plugin plugin_;
  CallBackWindow window_;
  const std::string outerPlain_ = "outer \xB2\xE2\xCA\xD4 text long enough for many groups";  // "测试"
  const std::string innerPlain_ = "inner";
  std::string outerCipher_, innerCipher_;
};

TEST_F(Reentrancy, DirectDecryptFromInsideADirectDecrypt) {
  std::string innerSeen;
  window_.PostCall([&] {
    const char* inner = plugin_.RawDecrypt()(innerCipher_.c_str(), kKey);
    // Valid for as long as the handler runs.
    innerSeen = inner ? inner : "";
  });
  const char* outer = plugin_.RawDecrypt()(outerCipher_.c_str(), kKey);
  EXPECT_EQ(window_.Runs(), 1) << "the decoder dispatched the waiting message";
  EXPECT_EQ(innerSeen, innerPlain_);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(std::string(outer), outerPlain_);
}

TEST_F(Reentrancy, NestedThreeDeep) {
  // Each level posts the next before its own decryption.
  std::string seen[3];
  std::function<void(int)> level = [&](int depth) {
    if (depth + 1 < 3) window_.PostCall([&, depth] { level(depth + 1); });
    const std::string cipher = plugin_.Encrypt("level " + std::to_string(depth), kKey);
    const char* result = plugin_.RawDecrypt()(cipher.c_str(), kKey);
    seen[depth] = result ? result : "";
  };
  level(0);
  EXPECT_EQ(window_.Runs(), 2);
  for (int depth = 0; depth < 3; ++depth) EXPECT_EQ(seen[depth], "level " + std::to_string(depth));
}

TEST_F(Reentrancy, EveryEntryFromInsideBothDecryptions) {
  const std::string innerParameters = DecryptionParameters(innerPlain_);
  const std::string outerParameters = DecryptionParameters(outerPlain_);
  struct Inner {
    const char* name;
    std::function<std::string()> call;
    std::string expected;
  };
  const std::string innerBareCipher = innerCipher_;
  const std::string expectedEncryption =
      Plugin::Call(plugin_.Encryption(), innerPlain_ + "," + kKey, 4096).delivered;
  const Inner inners[] = {
      {"DES standard decrypt", [&] { return plugin_.Decrypt(innerCipher_, kKey); }, innerPlain_},
      {"DES standard encrypt", [&] { return plugin_.Encrypt(innerPlain_, kKey); }, innerBareCipher},
      {"Decryption", [&] { return Plugin::Call(plugin_.Decryption(), innerParameters, 4096).delivered; },
       innerPlain_},
      {"Encryption",
       [&] { return Plugin::Call(plugin_.Encryption(), innerPlain_ + "," + kKey, 4096).delivered; },
       expectedEncryption},
  };
  for (const auto& inner : inners) {
    for (bool outerIsCommand : {false, true}) {
      std::string innerSeen;
      int runsBefore = window_.Runs();
      window_.PostCall([&] { innerSeen = inner.call(); });
      std::string outer = outerIsCommand ? Plugin::Call(plugin_.Decryption(), outerParameters, 4096).delivered
                                         : plugin_.Decrypt(outerCipher_, kKey);
      const char* where = outerIsCommand ? "inside Decryption" : "inside DES standard decrypt";
      EXPECT_EQ(window_.Runs(), runsBefore + 1) << inner.name << " " << where;
      EXPECT_EQ(innerSeen, inner.expected) << inner.name << " " << where;
      EXPECT_EQ(outer, outerPlain_) << inner.name << " " << where;
    }
  }
}

// Committed private pages of the process (Wine leaves PrivateUsage 0).
SIZE_T CommittedPrivateBytes() {
  SIZE_T committed = 0;
  MEMORY_BASIC_INFORMATION region;
  for (char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
    if (static_cast<char*>(region.BaseAddress) + region.RegionSize < address) break;
  }
  return committed;
}

TEST_F(Reentrancy, RepeatedNestingDoesNotLeak) {
  auto nestOnce = [&] {
    std::string innerSeen;
    window_.PostCall([&] { innerSeen = plugin_.Decrypt(innerCipher_, kKey); });
    std::string outer = plugin_.Decrypt(outerCipher_, kKey);
    return outer == outerPlain_ && innerSeen == innerPlain_;
  };
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(nestOnce());
  SIZE_T before = CommittedPrivateBytes();
  constexpr int kRounds = 5000;
  int correct = 0;
  for (int i = 0; i < kRounds; ++i) correct += nestOnce();
  SIZE_T after = CommittedPrivateBytes();
  std::printf("%d nested decryptions: committed private bytes %lu before, %lu after\n", kRounds,
              static_cast<unsigned long>(before), static_cast<unsigned long>(after));
  EXPECT_EQ(correct, kRounds);
  EXPECT_LE(after, before + (1 << 20));
}

}  // namespace
