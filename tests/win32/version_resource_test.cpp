// The plugin's version resource describes it as the host shows it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Passing a null module yields the path of the running test executable, so the DLL is expected in
// the same directory. Without a backslash, npos + 1 wraps to 0 and the bare file name remains.
std::string PluginPath() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  return self.substr(0, self.rfind('\\') + 1) + "Kestu.dll";
}

std::string VersionString(const std::vector<char>& block, const char* name) {
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT size = 0;
  // String tables are keyed by language and code page, so the first translation entry has to be
  // read before any string can be looked up.
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &size) ||
      size < sizeof(Translation))
    return "<no translation>";
  char query[96];
  wsprintfA(query, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, name);
  char* value = nullptr;
  if (!VerQueryValueA(block.data(), query, reinterpret_cast<void**>(&value), &size)) return "<missing>";
  // The value points into the block, hence the copy.
  return std::string(value);
}

TEST(VersionResource, FileDescriptionIsThePluginDescription) {
  std::string path = PluginPath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u) << path;
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  // "Kestu软件管理系统插件" in GBK, as the host reads it in code page 936.
  EXPECT_EQ(VersionString(block, "FileDescription"),
            "Kestu\xC8\xED\xBC\xFE\xB9\xDC\xC0\xED\xCF\xB5\xCD\xB3\xB2\xE5\xBC\xFE");
  EXPECT_EQ(VersionString(block, "OriginalFilename"), "Kestu.dll");
}

}  // namespace
