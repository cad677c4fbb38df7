// The server side's Base64, escapes and UTF-8 check against what they must
// give, on the same input: the decoder and encoders against the plugin's
// codec and PercentEscape, the undoing of the escapes against the tests'
// plain one, the UTF-8 check against the rule character by character, the
// UTF-8 to GBK conversion and check by the kernels against the scalar
// steps. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "cipher/base64.h"
#include "commands/percent_escape.h"
#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/base64.h"
#include "kestu_cipher/text/cp936.h"
#include "kestu_cipher/text/escapes.h"
#include "kestu_cipher/text/utf8.h"
#include "tests/support/escaped_base64.h"

namespace {

namespace server = kestu_cipher::text;

void Require(bool agrees) {
  if (!agrees) std::abort();
}

bool RuleIsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    const std::size_t length = server::DecodeUtf8(p + i, text.size() - i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// UTF-8 to GBK under one processor limit, into exactly the room it asks
// for: the result and the bytes written.
std::string ToGbk(std::string_view text, kestu_cipher::processor::InstructionSet limit,
                  kestu_cipher::cp936::Result& result, kestu_cipher::cp936::Result& checked) {
  kestu_cipher::processor::Limit(limit);
  const std::size_t room = kestu_cipher::cp936::Utf8ToGbkRoom(text.size());
  auto gbk = std::make_unique<char[]>(room);
  result = kestu_cipher::cp936::Utf8ToGbk(text, gbk.get());
  checked = kestu_cipher::cp936::CheckUtf8ToGbk(text);
  kestu_cipher::processor::Limit(kestu_cipher::processor::InstructionSet::kAvx2);
  return result.ok() ? std::string(gbk.get(), result.length) : std::string();
}

bool SameResult(const kestu_cipher::cp936::Result& a, const kestu_cipher::cp936::Result& b) {
  return a.fault == b.fault && a.offset == b.offset && a.length == b.length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string ours;

  const ByteArray decoded = Base64Decode(text);
  server::DecodeBase64Leniently(text, ours);
  Require(ours == std::string(decoded.begin(), decoded.end()));

  const std::string encoded = Base64Encode(ByteArray(text.begin(), text.end()));
  ours.resize(server::Base64Length(size));
  server::EncodeBase64(data, size, size, ours.data());
  Require(ours == encoded);
  ours.resize(server::EscapedBase64Room(size));
  ours.resize(server::EncodeEscapedBase64(data, size, size, ours.data()));
  Require(ours == PercentEscape(encoded));
  // Bytes readable past the end, which the registers may read but must not use.
  const std::string withMore = std::string(text) + std::string(32, '\xFF');
  const auto* more = reinterpret_cast<const unsigned char*>(withMore.data());
  ours.resize(server::Base64Length(size));
  server::EncodeBase64(more, size, withMore.size(), ours.data());
  Require(ours == encoded);
  ours.resize(server::EscapedBase64Room(size));
  ours.resize(server::EncodeEscapedBase64(more, size, withMore.size(), ours.data()));
  Require(ours == PercentEscape(encoded));

  const std::string_view beforeZero = text.substr(0, text.find('\0'));
  ours.resize(3 * beforeZero.size() + server::kEscapeSlack);
  ours.resize(server::EscapeBase64(beforeZero, ours.data()));
  Require(ours == PercentEscape(text));
  ours.resize(size + server::kUnescapeSlack);
  ours.resize(server::UnescapeBase64(text, ours.data()));
  Require(ours == escaped_base64::UnescapeEitherCase(text));

  Require(server::IsUtf8(text) == RuleIsUtf8(text));

  using kestu_cipher::processor::InstructionSet;
  kestu_cipher::cp936::Result scalar, scalarCheck, kernels, kernelsCheck;
  const std::string expected = ToGbk(text, InstructionSet::kBaseline, scalar, scalarCheck);
  Require(ToGbk(text, InstructionSet::kAvx2, kernels, kernelsCheck) == expected);
  Require(SameResult(kernels, scalar) && SameResult(kernelsCheck, scalarCheck));
  return 0;
}
