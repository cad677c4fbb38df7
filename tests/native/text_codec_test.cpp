// The server side's Base64, escapes and UTF-8 check against what they must
// give: the plugin's own codec and PercentEscape, the tests' plain undoing of
// the three escapes, and the UTF-8 rule character by character, on
// every short input over the bytes that matter and on random and mangled
// texts, by the tables and by the registers where the processor has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cipher/base64.h"
#include "commands/percent_escape.h"
#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/base64.h"
#include "kestu_cipher/text/escapes.h"
#include "kestu_cipher/text/utf8.h"
#include "tests/support/escaped_base64.h"
#include "text_test_support.h"

namespace {

namespace fast = kestu_cipher::text;
namespace processor = kestu_cipher::processor;
using processor::InstructionSet;

// Runs one function pair on each input and keeps the first disagreements.
class Differential {
 public:
  using Function = std::function<std::string(std::string_view)>;
  Differential(Function fast, Function reference)
      : fast_(std::move(fast)), reference_(std::move(reference)) {}

  void Check(std::string_view input) {
    const std::string ours = fast_(input), theirs = reference_(input);
    disagreements_.Add(ours == theirs, [&] {
      return "input " + SpacedHex(input) + ": fast " + SpacedHex(ours) + ", reference " + SpacedHex(theirs);
    });
  }

  ::testing::AssertionResult Result() const { return disagreements_.Result(); }

 private:
  Function fast_, reference_;
  Disagreements disagreements_;
};

// The bytes with `readable` more after them (bytes the encoders may read
// but must not use), in a buffer of exactly that size.
struct ReadableBytes {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t readable;

  ReadableBytes(std::string_view text, std::size_t more)
      : bytes(std::make_unique<unsigned char[]>(text.size() + more)), readable(text.size() + more) {
    std::copy(text.begin(), text.end(), bytes.get());
    for (std::size_t i = text.size(); i < readable; ++i) bytes[i] = static_cast<unsigned char>(0xF7 ^ i);
  }
};

// Room of a given size for a result, with guard bytes after it that no
// write may touch (the sanitizer does not see every kind of store).
class GuardedRoom {
 public:
  explicit GuardedRoom(std::size_t size) : size_(size), bytes_(size + kGuard, kGuardByte) {}
  char* data() { return bytes_.data(); }
  // The result of `length` bytes, or a word for a write past the room.
  std::string Result(std::size_t length) const {
    for (std::size_t i = size_; i < bytes_.size(); ++i)
      if (bytes_[i] != kGuardByte) return "wrote past its room";
    return std::string(bytes_.data(), length);
  }

 private:
  static constexpr std::size_t kGuard = 64;
  static constexpr char kGuardByte = '\x5A';
  std::size_t size_;
  std::vector<char> bytes_;
};

// Encoded into the room it asks for, reading only the bytes or
// kReadableMore past them.
constexpr std::size_t kReadableMore = 32;
template <std::size_t kMore>
std::string FastEncode(std::string_view bytes) {
  const ReadableBytes in(bytes, kMore);
  GuardedRoom room(fast::Base64Length(bytes.size()));
  return room.Result(fast::EncodeBase64(in.bytes.get(), bytes.size(), in.readable, room.data()));
}
std::string FastEncode(std::string_view bytes) { return FastEncode<0>(bytes); }
std::string CoreEncode(std::string_view bytes) { return Base64Encode(ByteArray(bytes.begin(), bytes.end())); }

// Base64 escaped in one pass, the same way.
template <std::size_t kMore>
std::string FastEncodeEscaped(std::string_view bytes) {
  const ReadableBytes in(bytes, kMore);
  GuardedRoom room(fast::EscapedBase64Room(bytes.size()));
  return room.Result(fast::EncodeEscapedBase64(in.bytes.get(), bytes.size(), in.readable, room.data()));
}
std::string CoreEncodeEscaped(std::string_view bytes) { return PercentEscape(CoreEncode(bytes)); }

std::string FastDecode(std::string_view text) {
  std::string bytes = "stale";
  fast::DecodeBase64Leniently(text, bytes);
  return bytes;
}
std::string CoreDecode(std::string_view text) {
  const ByteArray bytes = Base64Decode(text);
  return std::string(bytes.begin(), bytes.end());
}

// The bytes of canonical Base64, or a word for any other text: by the
// decoder that stops at nothing, and by the cipher core's decoding with a
// check that encoding the bytes gives the text back.
std::string FastCanonical(std::string_view text) {
  std::string bytes(text.size() / 4 * 3 + 8, '\x55');
  const std::size_t length =
      fast::DecodeCanonicalBase64(text, reinterpret_cast<unsigned char*>(bytes.data()));
  if (length == fast::kNotCanonical) return "not canonical";
  bytes.resize(length);
  return bytes;
}
std::string CoreCanonical(std::string_view text) {
  const std::string bytes = CoreDecode(text);
  return CoreEncode(bytes) == text ? bytes : "not canonical";
}

// The escaping of a text that holds no zero byte (the plugin's stops there).
std::string FastEscape(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string escaped(3 * text.size() + fast::kEscapeSlack, '\0');
  escaped.resize(fast::EscapeBase64(text, escaped.data()));
  return escaped;
}
std::string FastUnescape(std::string_view text) {
  GuardedRoom room(text.size() + fast::kUnescapeSlack);
  return room.Result(fast::UnescapeBase64(text, room.data()));
}
// Runs `check` by the tables alone and by the registers where the
// processor has them.
template <typename Check>
void OnEveryKernelPath(Check check) {
  for (const InstructionSet set : {InstructionSet::kBaseline, InstructionSet::kAvx2}) {
    if (!processor::Has(set)) continue;
    SCOPED_TRACE(processor::Name(set));
    processor::Limit(set);
    check();
  }
  processor::Limit(InstructionSet::kAvx2);
}

std::string FastIsUtf8(std::string_view text) { return fast::IsUtf8(text) ? "valid" : "invalid"; }
// The rule: the text splits into well-formed characters.
std::string RuleIsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    const std::size_t length = fast::DecodeUtf8(p + i, text.size() - i, c);
    if (length == 0) return "invalid";
    i += length;
  }
  return "valid";
}

std::string RandomBytes(std::mt19937& random, std::size_t length) {
  std::string bytes(length, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Texts from a biased alphabet: mostly the given pieces.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
  return text;
}

// Every text of one byte and of two bytes, and every text of up to `longest`
// bytes over `alphabet`.
void CheckShortTexts(Differential& differential, std::string_view alphabet, std::size_t longest) {
  for (int a = 0; a < 256; ++a) {
    differential.Check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) differential.Check(std::string{static_cast<char>(a), static_cast<char>(b)});
  }
  std::vector<std::size_t> digits;
  for (std::size_t length = 3; length <= longest; ++length) {
    digits.assign(length, 0);
    std::string text(length, alphabet[0]);
    while (true) {
      differential.Check(text);
      std::size_t i = 0;
      while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
      if (i == length) break;
      for (std::size_t j = 0; j <= i; ++j) text[j] = alphabet[digits[j]];
    }
  }
}

// With bytes readable past the text too, which the registers then take
// whole steps over.
TEST(ServerBase64, EncodesAsTheCipherCore) {
  OnEveryKernelPath([] {
    for (Differential encode :
         {Differential(FastEncode<0>, CoreEncode), Differential(FastEncode<kReadableMore>, CoreEncode)}) {
      std::mt19937 random(4648);
      for (std::size_t length = 0; length < 300; ++length) encode.Check(RandomBytes(random, length));
      encode.Check(RandomBytes(random, 100000));
      encode.Check(RandomBytes(random, 100001));
      encode.Check(std::string(99999, '\xFF'));
      EXPECT_TRUE(encode.Result());
    }
  });
}

TEST(ServerBase64, EncodesEscapedAsTheCipherCoreThenThePluginsEscapes) {
  OnEveryKernelPath([] {
    for (Differential encode : {Differential(FastEncodeEscaped<0>, CoreEncodeEscaped),
                                Differential(FastEncodeEscaped<kReadableMore>, CoreEncodeEscaped)}) {
      std::mt19937 random(5923);
      // Bytes that give "+" (FB EF BE: "++++"), "/" (FF) or both, mixed with
      // random ones: from no sign among eight characters to all eight.
      const std::string pieces[] = {"\xFB\xEF\xBE", "\xFF\xFF\xFF", "\xFB\xFF\xBE", "abc", "\xF8\x3F\xF0"};
      for (std::size_t length = 0; length < 300; ++length) {
        encode.Check(RandomBytes(random, length));
        std::string mixed;
        while (mixed.size() < length)
          mixed += random() % 3 == 0 ? RandomBytes(random, 3) : pieces[random() % std::size(pieces)];
        encode.Check(mixed.substr(0, length));
      }
      encode.Check(RandomBytes(random, 100000));
      encode.Check(std::string(9999, '\xFF'));
      EXPECT_TRUE(encode.Result());
    }
  });
}

TEST(ServerBase64, DecodesEveryShortTextAsTheCipherCore) {
  Differential decode(FastDecode, CoreDecode);
  // Alphabet characters of the edge values, "=", the bytes cleaning drops or
  // pairs up, and other bytes outside the alphabet.
  CheckShortTexts(decode, std::string("AZaz09+/= \r\n\t\xA1\x80*\0", 17), 5);
  EXPECT_TRUE(decode.Result());
}

TEST(ServerBase64, DecodesWellFormedAndMangledTextsAsTheCipherCore) {
  OnEveryKernelPath([] {
    Differential decode(FastDecode, CoreDecode);
    std::mt19937 random(2045);
    const std::string specials[] = {"=",
                                    " ",
                                    "\r\n",
                                    "\r",
                                    "\n",
                                    "\t",
                                    "\xA1\xA1",
                                    "\xA1",
                                    "\xB0",
                                    "\xFF",
                                    "*",
                                    "%2B",
                                    std::string(1, '\0')};
    for (int trial = 0; trial < 20000; ++trial) {
      std::string text = FastEncode(RandomBytes(random, random() % 120));
      decode.Check(text);
      // A few bytes replaced, inserted or removed anywhere.
      for (int edit = static_cast<int>(random() % 4); edit > 0 && !text.empty(); --edit) {
        const std::size_t at = random() % (text.size() + 1);
        const std::string& special = specials[random() % std::size(specials)];
        switch (random() % 3) {
          case 0:
            text.insert(at, special);
            break;
          case 1:
            text.replace(std::min(at, text.size() - 1), 1, special);
            break;
          default:
            text.erase(std::min(at, text.size() - 1), 1);
        }
      }
      decode.Check(text);
    }
    // Long texts: the tables' runs broken at every distance from a group's start.
    const std::string clean = FastEncode(RandomBytes(random, 3000));
    for (std::size_t at = 0; at < 64; ++at)
      for (const std::string& special : specials)
        decode.Check(clean.substr(0, 2000 + at) + special + clean.substr(2000 + at));
    decode.Check(RandomText(random, {"QUJD", "=", "QQ==", " ", "Zm9v", "\r\n", "Y", "\xD6\xD0"}, 5000));
    EXPECT_TRUE(decode.Result());
  });
}

TEST(ServerBase64, DecodesCanonicalTextsOnlyAsTheCipherCoreDoes) {
  OnEveryKernelPath([] {
    Differential decode(FastCanonical, CoreCanonical);
    // Values with the low bits that the last character must lack, "=", and
    // bytes outside the alphabet.
    CheckShortTexts(decode, std::string("ABEQR/=*\xFF\0", 10), 5);
    std::mt19937 random(7311);
    const std::string specials[] = {
        "=", "==", "A", "B", "+", "/", " ", "\r\n", "*", "\x80", std::string(1, '\0')};
    for (int trial = 0; trial < 20000; ++trial) {
      std::string text = FastEncode(RandomBytes(random, random() % 120));
      decode.Check(text);
      if (text.empty()) continue;
      // One character replaced or one piece inserted anywhere, the end included.
      const std::size_t at = random() % text.size();
      const std::string& special = specials[random() % std::size(specials)];
      if (random() % 2 == 0)
        text.replace(at, 1, special);
      else
        text.insert(at, special);
      decode.Check(text);
      decode.Check(text.substr(0, at));
    }
    // Long texts: an outside byte at every distance from a block of 32.
    const std::string clean = FastEncode(RandomBytes(random, 3001));
    decode.Check(clean);
    for (std::size_t at = 0; at < 64; ++at) {
      std::string text = clean;
      text[2000 + at] = '*';
      decode.Check(text);
    }
    EXPECT_TRUE(decode.Result());
  });
}

TEST(ServerEscapes, EscapesAsThePlugin) {
  Differential escape(FastEscape, [](std::string_view text) { return PercentEscape(text); });
  CheckShortTexts(escape, std::string("a+/=\n\0\xFF", 7), 3);
  std::mt19937 random(3861);
  for (int trial = 0; trial < 2000; ++trial) {
    escape.Check(RandomBytes(random, random() % 200));
    escape.Check(FastEncode(RandomBytes(random, random() % 200)));
  }
  escape.Check(FastEncode(RandomBytes(random, 100000)));
  EXPECT_TRUE(escape.Result());
}

TEST(ServerEscapes, UndoesTheBase64EscapesAsTheLibrary) {
  OnEveryKernelPath([] {
    Differential unescape(FastUnescape, escaped_base64::UnescapeEitherCase);
    CheckShortTexts(unescape, "%23BbFfDd0+", 4);
    std::mt19937 random(2023);
    for (int trial = 0; trial < 5000; ++trial) {
      unescape.Check(RandomText(random,
                                {"%", "%2", "%2B", "%2b", "%2F", "%3D", "%3d", "%41", "%%", "A", "+", "3D"},
                                random() % 30));
      unescape.Check(FastEscape(FastEncode(RandomBytes(random, random() % 200))));
    }
    // A sign, whole or cut, at every distance from a block's start and from the end.
    for (std::size_t before = 0; before < 40; ++before)
      for (std::size_t after = 0; after < 20; ++after)
        for (std::string_view sign : {"%2B", "%2f", "%3D", "%2", "%", "%%3D", "%41"})
          unescape.Check(std::string(before, 'A') + std::string(sign) + std::string(after, 'z'));
    EXPECT_TRUE(unescape.Result());
  });
}

TEST(ServerUtf8, ChecksAsTheRule) {
  Differential check(FastIsUtf8, RuleIsUtf8);
  // Every short text over the bytes the rule tells apart: ASCII, each
  // continuation range, each kind of lead byte.
  CheckShortTexts(check, "\x41\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xE1\xED\xEF\xF0\xF1\xF4\xF5\xFF", 4);
  // A long valid text broken once at every position around several blocks:
  // a stray continuation byte, a cut character, an overlong form.
  const std::string valid = std::string(37, 'a') + "\xE4\xBD\xA0\xC3\xA9\xF0\x9F\x98\x80" +
                            std::string(20, 'b') + "\xE4\xB8\xAD\xE6\x96\x87";
  check.Check(valid);
  for (std::size_t at = 0; at <= valid.size(); ++at) {
    for (std::string_view broken : {"\x80", "\xE4\xBD", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
      std::string text = valid;
      text.insert(at, broken);
      check.Check(text);
    }
    check.Check(valid.substr(0, at));
  }
  std::mt19937 random(3629);
  for (int trial = 0; trial < 20000; ++trial)
    check.Check(RandomText(random,
                           {"a", "0123456789abcdef", "\xE4\xBD\xA0", "\xC3\xA9", "\xF0\x9F\x98\x80",
                            "\xEF\xBF\xBF", "\x80", "\xE4\xBD", "\xED\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF8"},
                           random() % 40));
  EXPECT_TRUE(check.Result());
}

}  // namespace
