// The conversion tables from iconv: every GBK byte and byte pair and every
// code point converted once, each on its own, through the descriptors the
// library's iconv converter opens (CP936, else GBK).
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <limits>
#include <string>

#include "kestu_cipher/fast_text/charset_tables.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/utf8.h"

namespace kestu_cipher::fast_text::charset_tables {

// The byte scans and UTF-8 rules of the server side's text module.
namespace bytes = ::kestu_cipher::text::bytes;
using ::kestu_cipher::text::DecodeUtf8;
using ::kestu_cipher::text::EncodeUtf8;
using ::kestu_cipher::text::IsUtf8;

namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

class Descriptor {
 public:
  // The second pair of names is tried when the first cannot be opened.
  Descriptor(const char* to, const char* from, const char* fallbackTo, const char* fallbackFrom) {
    descriptor_ = iconv_open(to, from);
    if (descriptor_ == kNoDescriptor) descriptor_ = iconv_open(fallbackTo, fallbackFrom);
  }
  ~Descriptor() {
    if (descriptor_ != kNoDescriptor) iconv_close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool Open() const { return descriptor_ != kNoDescriptor; }

  enum Result { kConverted, kRefused, kCutShort };

  // Converts `input` alone, from the initial state.
  Result Convert(std::string_view input, std::string& output) const {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
    output.assign(buffer, sizeof buffer - outLeft);
    if (result != static_cast<std::size_t>(-1) && inLeft == 0) return kConverted;
    return errno == EINVAL ? kCutShort : kRefused;
  }

 private:
  iconv_t descriptor_;
};

// A character's bytes; a GBK character may be none at all, a UTF-8 one not.
template <std::size_t kCapacity, typename Form>
void Store(const std::string& bytes, Form& form) {
  if ((bytes.empty() && kCapacity == 3) || bytes.size() > kCapacity) {
    form.length = kNotCovered;
    return;
  }
  bytes.copy(form.bytes, bytes.size());
  form.length = static_cast<std::uint8_t>(bytes.size());
}

// What a code point becomes; iconv's converter writes one "?" for a refused
// character of the BMP and two for one beyond it (two UTF-16 units).
void FillCodePoint(const Descriptor& toGbk, char32_t c, GbkForm& form) {
  std::string gbk;
  switch (toGbk.Convert(EncodeUtf8(c), gbk)) {
    case Descriptor::kConverted:
      Store<2>(gbk, form);
      break;
    case Descriptor::kRefused:
      Store<2>(c < 0x10000 ? "?" : "??", form);
      form.refused = 1;
      break;
    case Descriptor::kCutShort:
      form.length = kNotCovered;
      break;
  }
}

}  // namespace

bool Build(Tables& tables) {
  // glibc's CP936 is Windows' code page 936 (0x80 is the euro sign); GBK is the fallback name.
  const Descriptor toUtf8("UTF-8", "CP936", "UTF-8", "GBK");
  const Descriptor toGbk("CP936", "UTF-8", "GBK", "UTF-8");
  if (!toUtf8.Open() || !toGbk.Open()) return false;

  std::string out;
  // The converters pass ASCII through as it is.
  for (int b = 0; b < 0x80; ++b) {
    const std::string ascii(1, static_cast<char>(b));
    if (toUtf8.Convert(ascii, out) != Descriptor::kConverted || out != ascii) return false;
    if (toGbk.Convert(ascii, out) != Descriptor::kConverted || out != ascii) return false;
  }

  tables.utf8CheckedWholeFirst = false;
  tables.maxInput = std::numeric_limits<std::size_t>::max();
  for (int b = 0x80; b < 0x100; ++b) {
    const char lead = static_cast<char>(b);
    switch (toUtf8.Convert(std::string(1, lead), out)) {
      case Descriptor::kConverted:
        Store<3>(out, tables.single[b]);
        break;
      case Descriptor::kRefused:
        break;
      case Descriptor::kCutShort:
        tables.lead[b] = true;
        break;
    }
    if (!tables.lead[b]) continue;
    for (int trail = 0; trail < 0x100; ++trail) {
      Utf8Form& form = tables.pair[b << 8 | trail];
      const char bytes[2] = {lead, static_cast<char>(trail)};
      switch (toUtf8.Convert(std::string_view(bytes, 2), out)) {
        case Descriptor::kConverted:
          Store<3>(out, form);
          break;
        case Descriptor::kRefused:
          break;
        case Descriptor::kCutShort:  // a longer character: not GBK as the tables know it
          form.length = kNotCovered;
          break;
      }
    }
  }

  for (char32_t c = 0; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) FillCodePoint(toGbk, c, tables.bmp[c]);
  FillCodePoint(toGbk, 0x10000, tables.supplementary);
  for (char32_t tag = 0; tag < tables.tags.size(); ++tag)
    FillCodePoint(toGbk, Tables::kFirstTag + tag, tables.tags[tag]);
  return true;
}

}  // namespace kestu_cipher::fast_text::charset_tables
