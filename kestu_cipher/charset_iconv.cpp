// GBK <-> UTF-8 through iconv. Each thread keeps its two descriptors open:
// opening one costs far more than converting a line.
#include <errno.h>
#include <iconv.h>

#include "kestu_cipher/charset.h"
#include "kestu_cipher/utf8.h"

namespace kestu_cipher {

namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// glibc's CP936 is Windows' code page 936 (0x80 is the euro sign); GBK is the fallback name.
iconv_t OpenToGbk() {
  iconv_t descriptor = iconv_open("CP936", "UTF-8");
  return descriptor != kNoDescriptor ? descriptor : iconv_open("GBK", "UTF-8");
}

iconv_t OpenFromGbk() {
  iconv_t descriptor = iconv_open("UTF-8", "CP936");
  return descriptor != kNoDescriptor ? descriptor : iconv_open("UTF-8", "GBK");
}

struct Descriptors {
  iconv_t toGbk = OpenToGbk();
  iconv_t toUtf8 = OpenFromGbk();
  ~Descriptors() {
    if (toGbk != kNoDescriptor) iconv_close(toGbk);
    if (toUtf8 != kNoDescriptor) iconv_close(toUtf8);
  }
};

Descriptors& ThreadDescriptors() {
  thread_local Descriptors descriptors;
  return descriptors;
}

// Runs iconv over the whole input into out. At a sequence iconv refuses,
// onRefused(rest) says how many input bytes to skip and what to write
// instead, or returns false to stop with its status.
template <typename OnRefused>
Conversion Run(iconv_t descriptor, std::string_view input, std::size_t sizeGuess, std::string& out,
               std::size_t* failedAt, OnRefused onRefused) {
  out.clear();
  if (descriptor == kNoDescriptor) return Conversion::kUnavailable;
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  out.resize(sizeGuess + 16);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  std::size_t written = 0;
  while (inLeft > 0) {
    char* outPtr = out.data() + written;
    std::size_t outLeft = out.size() - written;
    std::size_t result = iconv(descriptor, &in, &inLeft, &outPtr, &outLeft);
    written = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    std::string_view rest(in, inLeft);
    std::size_t skip = 0;
    std::string_view replacement;
    Conversion status = Conversion::kInvalid;
    if (!onRefused(rest, skip, replacement, status)) {
      out.clear();
      if (failedAt) *failedAt = input.size() - inLeft;
      return status;
    }
    if (out.size() - written < replacement.size()) out.resize(out.size() * 2 + replacement.size());
    out.replace(written, replacement.size(), replacement);
    written += replacement.size();
    in += skip;
    inLeft -= skip;
  }
  out.resize(written);
  return Conversion::kOk;
}

}  // namespace

Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, std::string& gbk, std::size_t* failedAt) {
  if (CopyIfAscii(utf8, gbk)) return Conversion::kOk;
  // GBK never takes more bytes than UTF-8 for the same text.
  return Run(
      ThreadDescriptors().toGbk, utf8, utf8.size(), gbk, failedAt,
      [&](std::string_view rest, std::size_t& skip, std::string_view& replacement, Conversion& status) {
        std::size_t length = Utf8CharacterLength(rest);
        if (length == 0) {
          status = Conversion::kInvalid;
          return false;
        }
        if (unmappable == Unmappable::kReject) {
          status = Conversion::kUnmappable;
          return false;
        }
        // A character beyond U+FFFF is two UTF-16 units, and so two "?".
        skip = length;
        replacement = length == 4 ? "??" : "?";
        return true;
      });
}

Conversion GbkToUtf8(std::string_view gbk, std::string& utf8, std::size_t* failedAt) {
  if (CopyIfAscii(gbk, utf8)) return Conversion::kOk;
  return Run(ThreadDescriptors().toUtf8, gbk, gbk.size() * 3 / 2, utf8, failedAt,
             [](std::string_view, std::size_t&, std::string_view&, Conversion& status) {
               status = Conversion::kInvalid;
               return false;
             });
}

}  // namespace kestu_cipher
