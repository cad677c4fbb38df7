#pragma once
// Re-encoding between GBK and UTF-8, as the command form of the cipher needs
// it. Inside the plugin the charset converter over the stream component does
// it; in the server-side library iconv or the Windows code-page conversions.

#include <string_view>

#include "core/values.h"

// How a re-encoding went. The plugin's converter is silent by design and
// always says kOk (an empty result is its only sign of trouble); the
// server-side library's converters say what stopped them.
enum class Conversion {
  kOk,
  kInvalid,      // bytes that are not valid in the source encoding
  kUnmappable,   // a valid character that GBK cannot hold (strict conversion)
  kTooLarge,     // more bytes than the platform's converter takes at once
  kUnavailable,  // the platform has no converter for these encodings
};

// Charsets are named as the stream component takes them: "utf-8", and GBK
// as "GBK" or "gbk" (see command_form.cpp). Text written in "utf-8" begins
// with the byte-order mark EF BB BF; text read in "utf-8" may begin with
// one, which is not part of the text. A character GBK cannot hold becomes
// "?". The result ends at its first zero byte.
class CharsetRecoder {
 public:
  virtual Conversion Recode(std::string_view text, const char* sourceCharset, const char* targetCharset,
                            TextValue& result) = 0;

 protected:
  ~CharsetRecoder() = default;
};
