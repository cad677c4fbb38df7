#include "commands/file_digest.h"

#include "cipher/md5.h"
#include "platform/read_file.h"

TextValue FileDigestText(const std::string& path) {
  std::optional<platform::FileBytes> content = platform::ReadWholeFile(path);
  // An unreadable file has no digest: the digest of zero bytes would pass for
  // that of an empty file.
  if (!content) return TextValue();
  return Md5Hex(content->data(), content->size());
}
