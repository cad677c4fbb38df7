#pragma once
// Re-encoding between GBK and UTF-8, as the command form of the cipher needs
// it. Inside the plugin the charset converter over the stream component does
// it; the tests give the command form their own.

#include <string_view>

#include "core/values.h"

// Charsets are named as the stream component takes them: "utf-8", and GBK
// as "GBK" or "gbk" (see command_form.cpp). Text written in "utf-8" begins
// with the byte-order mark EF BB BF; text read in "utf-8" may begin with
// one, which is not part of the text. A character GBK cannot hold becomes
// "?". The result ends at its first zero byte. The re-encoding is silent by
// design: an empty result is its only sign of trouble.
class CharsetRecoder {
 public:
  virtual TextValue Recode(std::string_view text, const char* sourceCharset, const char* targetCharset) = 0;

 protected:
  ~CharsetRecoder() = default;
};
