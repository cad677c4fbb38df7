// The own-file digest's reading and hashing, on files the test controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "commands/file_digest.h"
#include "tests/win32/code_pages.h"

namespace {

// MD5 of zero bytes. An empty file has to give this text, while an unreadable one gives the empty
// text, so callers can tell the two apart.
constexpr char kDigestOfNothing[] = "d41d8cd98f00b204e9800998ecf8427e";

// Each test works on one file in a temporary folder whose name carries the process id, so runs at
// the same time do not share it. The file does not exist until Write is called.
class FileDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    folder_ = std::string(temp) + "kestu-file-digest-" + std::to_string(GetCurrentProcessId());
    // A folder left behind under the same process id is reused.
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    path_ = folder_ + "\\content.bin";
  }
  void TearDown() override {
    // The file goes first because RemoveDirectoryA only removes an empty folder. A test that never
    // wrote the file just makes this call fail, which is ignored.
    DeleteFileA(path_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // CREATE_ALWAYS cuts an existing file to nothing, so shorter content leaves no old tail. The
  // handle shares nothing and must be closed before the digest opens the file.
  void Write(const std::string& bytes) {
    HANDLE file =
        CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    CloseHandle(file);
  }

  std::string folder_, path_;
};

TEST_F(FileDigest, IsTheMd5OfEveryByteOfTheFile) {
  // A mebibyte of varied bytes, as the test writes it.
  std::string large(1 << 20, '\0');
  // The i / 256 term shifts the pattern, so neighbouring 256-byte blocks differ: byte 0 is 0, byte
  // 256 is (1792 + 1) % 256 = 1.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 256) % 256);
  // Expected digests from md5sum; zero bytes, CR LF and ^Z must all count.
  struct Case {
    // A std::string keeps its length, so content with NUL bytes is written whole.
    std::string content;
    const char* digest;
  } cases[] = {
      {"", kDigestOfNothing},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {std::string("\x00\r\n\x1a\xff\x00", 6), "669375c07db5a4f41124e04d1e80fb1b"},
      {large, "85bfb9943e6f0cb09f0f52679e9eac2b"},
  };
  for (const auto& c : cases) {
    Write(c.content);
    EXPECT_EQ(FileDigestText(path_), c.digest) << c.content.size() << " bytes";
  }
}

TEST_F(FileDigest, AChangeOfTheFileShowsInTheNextResult) {
  Write("abc");
  EXPECT_EQ(FileDigestText(path_), "900150983cd24fb0d6963f7d28e17f72");
  Write("message digest");
  EXPECT_EQ(FileDigestText(path_), "f96b697d7cb7938d525a2f31aaf161d0");
  Write("");
  EXPECT_EQ(FileDigestText(path_), kDigestOfNothing);
}

TEST_F(FileDigest, AFileThatCannotBeReadGivesTheEmptyText) {
  EXPECT_EQ(FileDigestText(""), "");
  EXPECT_EQ(FileDigestText(folder_ + "\\missing.bin"), "");
  EXPECT_EQ(FileDigestText(folder_), "") << "a folder";
}

TEST_F(FileDigest, AFileHeldOpenForWritingCannotBeReadUntilTheWriterCloses) {
  Write("abc");
  // This handle shares reading and writing, so the expected refusal comes from the share mode of
  // the digest's own open.
  HANDLE writer = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileDigestText(path_), "");
  CloseHandle(writer);
  EXPECT_EQ(FileDigestText(path_), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(FileDigest, AnotherReaderDoesNotStandInTheWay) {
  Write("abc");
  HANDLE reader = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileDigestText(path_), "900150983cd24fb0d6963f7d28e17f72");
  CloseHandle(reader);
}

TEST_F(FileDigest, APathBeyondMaxPathIsReadWhole) {
  // Folders of 50 characters down to well past 260 bytes, made through the
  // wide functions' "\\?\" form, which has no length limit.
  std::string path = folder_;
  std::vector<std::string> folders;
  // Each pass adds 51 bytes and creates that folder before the next one goes inside it.
  while (path.size() < 400) {
    path += "\\" + std::string(50, 'd');
    folders.push_back(path);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + code_pages::Widen(path)).c_str(), nullptr)) << GetLastError();
  }
  path += "\\content.bin";
  std::wstring longFile = L"\\\\?\\" + code_pages::Widen(path);
  HANDLE file =
      CreateFileW(longFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "abc", 3, &written, nullptr);
  CloseHandle(file);

  // The path is passed without the "\\?\" prefix.
  EXPECT_EQ(FileDigestText(path), "900150983cd24fb0d6963f7d28e17f72") << path.size() << " bytes";

  // TearDown knows only folder_ and path_, so the nested folders are removed here, deepest first.
  DeleteFileW(longFile.c_str());
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    RemoveDirectoryW((L"\\\\?\\" + code_pages::Widen(*it)).c_str());
}

}  // namespace
