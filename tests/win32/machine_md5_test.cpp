// "取自身MD5()" through the plugin, with this program as the host. Run by
// machine_md5_run.sh, which passes the md5sum of the program's file in
// KESTU_EXPECTED_MD5 and, where it matters, the path it runs from in
// KESTU_EXPECTED_HOST_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/win32/code_pages.h"
#include "tests/win32/plugin_call.h"

namespace {

std::string OwnPath() {
  std::string path(32768, '\0');
  DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path;
}

using plugin_under_test::CallResult;

class OwnFileDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin_.Loaded());
    handler_ = plugin_.Export<CommandHandler>("Orvak_FileMD5");
    ASSERT_NE(handler_, nullptr);
  }
  CallResult Call() { return plugin_under_test::Call(handler_, "ignored"); }

  plugin_under_test::Plugin plugin_;
  CommandHandler handler_ = nullptr;
};

TEST_F(OwnFileDigest, IsTheMd5OfTheHostExecutable) {
  const char* expected = std::getenv("KESTU_EXPECTED_MD5");
  ASSERT_TRUE(expected && *expected) << "run through tests/win32/machine_md5_run.sh";
  if (const char* path = std::getenv("KESTU_EXPECTED_HOST_PATH")) {
    ASSERT_EQ(_stricmp(OwnPath().c_str(), path), 0) << OwnPath() << " is not where the run meant it to be";
  }
  std::printf("host path (%u bytes): %s\n", static_cast<unsigned>(OwnPath().size()), OwnPath().c_str());
  for (int call = 0; call < 2; ++call) {
    CallResult delivery = Call();
    EXPECT_TRUE(delivery.returnedBuffer);
    EXPECT_EQ(delivery.delivered, expected);
    EXPECT_TRUE(delivery.nothingPastNul);
  }
}

// Renames the running program away (the platform allows that, unlike
// deleting or writing it) and back; through the "\\?\" form of the wide
// functions, which has no length limit.
class MovedAway {
 public:
  explicit MovedAway(const std::string& path) : path_(LongForm(path)), moved_(path_ + L".moved") {
    done_ = MoveFileW(path_.c_str(), moved_.c_str());
    error_ = GetLastError();
  }
  ~MovedAway() { Restore(); }
  bool Done() const { return done_; }
  DWORD Error() const { return error_; }
  void Restore() {
    if (done_) done_ = !MoveFileW(moved_.c_str(), path_.c_str());
  }

 private:
  static std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + code_pages::Widen(path); }

  std::wstring path_, moved_;
  bool done_;
  DWORD error_;
};

TEST_F(OwnFileDigest, AMissingHostExecutableGivesTheEmptyTextAndZero) {
  CallResult before = Call();
  ASSERT_EQ(before.delivered.size(), 32u);
  MovedAway away(OwnPath());
  ASSERT_TRUE(away.Done()) << "cannot rename " << OwnPath() << ": error " << away.Error();
  CallResult missing = Call();
  EXPECT_EQ(missing.returned, nullptr);
  EXPECT_EQ(missing.delivered, "");
  EXPECT_TRUE(missing.nothingPastNul) << "more than one NUL written";
  away.Restore();
  ASSERT_FALSE(away.Done()) << "could not move the program back";
  EXPECT_EQ(Call().delivered, before.delivered);
}

}  // namespace
