// The server side's fast conversions against the code they stand in for, on
// the same input: the Base64 decoder and encoder (every code path) against
// the cipher core's, the escapes against PercentEscape and UndoBase64Escapes,
// the UTF-8 check (the build's and the automaton) against the library's
// rule, and both GBK <-> UTF-8 conversions against the library's iconv
// converter (status and bytes). Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cipher/base64.h"
#include "commands/percent_escape.h"
#include "kestu_cipher/fast_text/base64.h"
#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/fast_text/percent_escape.h"
#include "kestu_cipher/fast_text/utf8.h"
#include "kestu_cipher/charset.h"
#include "kestu_cipher/forms.h"
#include "kestu_cipher/utf8.h"

namespace {

namespace fast = kestu_cipher::fast_text;

void Require(bool agrees) {
  if (!agrees) std::abort();
}

bool RuleIsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = kestu_cipher::Utf8CharacterLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

bool Agree(fast::Conversion f, const std::string& fastOut, ::Conversion c, const std::string& oldOut) {
  if (f == fast::Conversion::kNotCovered) return false;
  const bool sameStatus = (f == fast::Conversion::kOk && c == ::Conversion::kOk) ||
                          (f == fast::Conversion::kInvalid && c == ::Conversion::kInvalid) ||
                          (f == fast::Conversion::kUnmappable && c == ::Conversion::kUnmappable);
  return sameStatus && fastOut == oldOut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string ours, theirs;

  const ByteArray decoded = Base64Decode(text);
  const std::string encoded = Base64Encode(ByteArray(text.begin(), text.end()));
  for (auto path : {fast::Base64Path::kTables, fast::Base64Path::kAvx2}) {
    if (!fast::Base64PathAvailable(path)) continue;
    fast::UseBase64Path(path);
    fast::Base64Decode(text, ours);
    Require(ours == std::string(decoded.begin(), decoded.end()));
    fast::Base64Encode(text, ours);
    Require(ours == encoded);
    ours.resize(fast::Base64EscapedRoom(text.size()));
    ours.resize(fast::Base64EncodeEscaped(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                          ours.data()));
    Require(ours == PercentEscape(encoded));
  }

  fast::PercentEscape(text, ours);
  Require(ours == PercentEscape(text));
  fast::UndoBase64Escapes(text, ours);
  Require(ours == kestu_cipher::UndoBase64Escapes(text));

  const bool valid = RuleIsUtf8(text);
  Require(fast::IsUtf8(text) == valid);
  Require(fast::IsUtf8(text) == valid);

  fast::Conversion f = fast::GbkToUtf8(text, ours);
  ::Conversion c = kestu_cipher::GbkToUtf8(text, theirs);
  Require(Agree(f, ours, c, theirs));
  for (auto mode : {fast::Unmappable::kReject, fast::Unmappable::kQuestionMark}) {
    f = fast::Utf8ToGbk(text, mode, ours);
    c = kestu_cipher::Utf8ToGbk(text,
                                mode == fast::Unmappable::kReject ? kestu_cipher::Unmappable::kReject
                                                                  : kestu_cipher::Unmappable::kQuestionMark,
                                theirs);
    Require(Agree(f, ours, c, theirs));
  }
  return 0;
}
