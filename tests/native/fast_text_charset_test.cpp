// The table converters against the library's whole-text converters (iconv
// natively, the code-page conversions under Windows), over every GBK byte and
// byte pair, every code point and the malformed UTF-8 around them, alone and
// inside other text: the same status and the same bytes for each input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fast_text_test_support.h"
#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/fast_text/utf8.h"
#include "kestu_cipher/charset.h"

namespace {

namespace fast = kestu_cipher::fast_text;

const char* Name(::Conversion c) {
  switch (c) {
    case ::Conversion::kOk:
      return "ok";
    case ::Conversion::kInvalid:
      return "invalid";
    case ::Conversion::kUnmappable:
      return "unmappable";
    case ::Conversion::kTooLarge:
      return "too large";
    case ::Conversion::kUnavailable:
      return "unavailable";
  }
  return "?";
}

const char* Name(fast::Conversion c) {
  switch (c) {
    case fast::Conversion::kOk:
      return "ok";
    case fast::Conversion::kInvalid:
      return "invalid";
    case fast::Conversion::kUnmappable:
      return "unmappable";
    case fast::Conversion::kNotCovered:
      return "not covered";
  }
  return "?";
}

bool Same(fast::Conversion f, ::Conversion c) {
  return (f == fast::Conversion::kOk && c == ::Conversion::kOk) ||
         (f == fast::Conversion::kInvalid && c == ::Conversion::kInvalid) ||
         (f == fast::Conversion::kUnmappable && c == ::Conversion::kUnmappable);
}

// Runs both converters on each input; keeps the first disagreements to show.
class Agreement {
 public:
  enum Direction { kFromGbk, kToGbkStrict, kToGbkQuestionMarks };

  explicit Agreement(Direction direction) : direction_(direction) {}

  void Check(std::string_view input) {
    std::string fastOut = "stale", oldOut = "stale";
    fast::Conversion f;
    ::Conversion c;
    if (direction_ == kFromGbk) {
      f = fast::GbkToUtf8(input, fastOut);
      c = kestu_cipher::GbkToUtf8(input, oldOut);
    } else {
      const bool strict = direction_ == kToGbkStrict;
      f = fast::Utf8ToGbk(input, strict ? fast::Unmappable::kReject : fast::Unmappable::kQuestionMark,
                          fastOut);
      c = kestu_cipher::Utf8ToGbk(
          input, strict ? kestu_cipher::Unmappable::kReject : kestu_cipher::Unmappable::kQuestionMark,
          oldOut);
    }
    disagreements_.Add(Same(f, c) && fastOut == oldOut, [&] {
      return "input " + SpacedHex(input) + ": tables " + Name(f) + " [" + SpacedHex(fastOut) +
             "], converter " + Name(c) + " [" + SpacedHex(oldOut) + "]";
    });
  }

  ::testing::AssertionResult Result() const { return disagreements_.Result(); }

 private:
  Direction direction_;
  Disagreements disagreements_;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

const std::string kNi = "\xC4\xE3";          // 你 in GBK
const std::string kNiUtf8 = "\xE4\xBD\xA0";  // 你 in UTF-8
const std::string kHangul = "\xED\x95\x9C";  // 한: not in GBK

TEST(FastGbkToUtf8, AgreesOnEverySingleByteAndEveryLeadTrailPair) {
  Agreement agreement(Agreement::kFromGbk);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    // Alone (a lead byte left last), before and after ASCII and a character.
    for (const std::string& text : {one, one + "A", "A" + one, one + kNi, kNi + one, one + one})
      agreement.Check(text);
  }
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const std::string pair = Bytes({lead, trail});
      agreement.Check(pair);
      agreement.Check("ab" + pair + "c");
      agreement.Check(pair + "\xD6");  // a lead byte left last after it
      agreement.Check(kNi + pair + kNi);
    }
  }
  EXPECT_TRUE(agreement.Result());
}

// Every character the converter takes, in one text with ASCII runs of every
// length between them (whole blocks and their ends), and single bytes that
// take three UTF-8 bytes each, which outgrow the first guess at the length.
TEST(FastGbkToUtf8, AgreesOnAllCharactersInOneText) {
  std::string all, singles;
  std::string out;
  int run = 0;
  for (int lead = 0x80; lead < 256; ++lead) {
    const std::string one(1, static_cast<char>(lead));
    if (kestu_cipher::GbkToUtf8(one, out) == ::Conversion::kOk) singles += std::string(4096, one[0]);
    for (int trail = 0; trail < 256; ++trail) {
      const std::string pair = Bytes({lead, trail});
      if (kestu_cipher::GbkToUtf8(pair, out) != ::Conversion::kOk) continue;
      all += pair;
      all += std::string(static_cast<std::size_t>(run++ % 37), 'a');
    }
  }
  ASSERT_GT(all.size(), 40000u);
  ASSERT_FALSE(singles.empty());
  Agreement agreement(Agreement::kFromGbk);
  agreement.Check(all);
  agreement.Check(singles + all + singles);
  agreement.Check(all + "\x81");
  EXPECT_TRUE(agreement.Result());
}

TEST(FastUtf8ToGbk, AgreesOnEveryCodePointOfTheBmpAndTheSurrogates) {
  for (auto direction : {Agreement::kToGbkStrict, Agreement::kToGbkQuestionMarks}) {
    Agreement agreement(direction);
    for (char32_t c = 0; c < 0x10000; ++c) {
      const std::string u = fast::EncodeUtf8(c);
      agreement.Check(u);
      agreement.Check("a" + u + "bc");
      // Which of an unmappable and an invalid sequence counts, either way round.
      agreement.Check(u + "\xFF");
      agreement.Check(kHangul + u);
      agreement.Check(kNiUtf8 + u + kHangul);
    }
    EXPECT_TRUE(agreement.Result()) << (direction == Agreement::kToGbkStrict ? "strict" : "question marks");
  }
}

TEST(FastUtf8ToGbk, AgreesOnEveryCodePointBeyondTheBmp) {
  for (auto direction : {Agreement::kToGbkStrict, Agreement::kToGbkQuestionMarks}) {
    Agreement agreement(direction);
    for (char32_t c = 0x10000; c < 0x110000; ++c) {
      const std::string u = fast::EncodeUtf8(c);
      agreement.Check(u);
      // Inside other text: the tag characters U+E0000..U+E007F, and a stride.
      if ((c >= 0xE0000 && c < 0xE0080) || c % 4099 == 0) {
        agreement.Check("a" + u + "b");
        agreement.Check(kNiUtf8 + u + kHangul);
        agreement.Check(u + "ÿ");
      }
    }
    // A few more beyond U+10FFFF, as the four bytes they would take.
    for (char32_t c = 0x110000; c < 0x110100; ++c) agreement.Check(fast::EncodeUtf8(c));
    EXPECT_TRUE(agreement.Result()) << (direction == Agreement::kToGbkStrict ? "strict" : "question marks");
  }
}

// Every two-byte sequence, and every lead and second byte with a third and
// fourth byte from each range the rules tell apart: overlong forms,
// surrogates, values past U+10FFFF, bad continuations, cut-short sequences.
TEST(FastUtf8ToGbk, AgreesOnMalformedAndCutShortSequences) {
  const int kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE4, 0xFF};
  for (auto direction : {Agreement::kToGbkStrict, Agreement::kToGbkQuestionMarks}) {
    Agreement agreement(direction);
    for (int first = 0x80; first < 256; ++first) {
      for (int second = 0; second < 256; ++second) {
        agreement.Check(Bytes({first, second}));
        if (first < 0xE0 || first > 0xF7) continue;
        for (int third : kEdges) {
          agreement.Check(Bytes({first, second, third}));
          if (first < 0xF0) continue;
          for (int fourth : kEdges) agreement.Check(Bytes({first, second, third, fourth}));
        }
      }
    }
    EXPECT_TRUE(agreement.Result()) << (direction == Agreement::kToGbkStrict ? "strict" : "question marks");
  }
}

// Every code point of the BMP in one text (surrogates left out), with ASCII
// runs between them: with question marks, and strictly on the part GBK holds.
TEST(FastUtf8ToGbk, AgreesOnAllCodePointsInOneText) {
  std::string all, mappable, out;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string u = fast::EncodeUtf8(c) + std::string(c % 23, 'z');
    all += u;
    if (kestu_cipher::Utf8ToGbk(u, kestu_cipher::Unmappable::kReject, out) == ::Conversion::kOk)
      mappable += u;
  }
  all += fast::EncodeUtf8(0x1F600);
  Agreement questionMarks(Agreement::kToGbkQuestionMarks), strict(Agreement::kToGbkStrict);
  questionMarks.Check(all);
  questionMarks.Check(all + "\xE4\xBD");
  strict.Check(mappable);
  strict.Check(mappable + kHangul);
  strict.Check(mappable + kHangul + "\xC0\x80");
  EXPECT_TRUE(questionMarks.Result());
  EXPECT_TRUE(strict.Result());
}

// Random texts of characters, ASCII, stray bytes and cut-short sequences.
TEST(FastConversions, AgreeOnRandomMixedTexts) {
  std::mt19937 random(936);
  const std::vector<std::string> gbkPieces = {
      "a",    "0123456789abcdef", " ",        kNi,       "\xB2\xE2\xCA\xD4", "\x80", "\xFF",
      "\x81", "\xA1\x40",         "\xFE\xFE", "\x81\x30"};
  const std::vector<std::string> utf8Pieces = {"a",
                                               "0123456789abcdef",
                                               kNiUtf8,
                                               kHangul,
                                               "\xE2\x82\xAC",
                                               "\xC2\xB7",
                                               "\xF0\x9F\x98\x80",
                                               "\xFF",
                                               "\xE4\xBD",
                                               "\xC0\xAF",
                                               "\xED\xA0\x80",
                                               "\xEF\xBF\xBD",
                                               "\xE2\x80\x94",
                                               "\xC3\xA9"};
  Agreement fromGbk(Agreement::kFromGbk), strict(Agreement::kToGbkStrict),
      questionMarks(Agreement::kToGbkQuestionMarks);
  for (int trial = 0; trial < 20000; ++trial) {
    std::uniform_int_distribution<int> count(1, 40);
    std::string gbk, utf8;
    for (int i = count(random); i > 0; --i) gbk += gbkPieces[random() % gbkPieces.size()];
    for (int i = count(random); i > 0; --i) utf8 += utf8Pieces[random() % utf8Pieces.size()];
    fromGbk.Check(gbk);
    strict.Check(utf8);
    questionMarks.Check(utf8);
  }
  EXPECT_TRUE(fromGbk.Result());
  EXPECT_TRUE(strict.Result());
  EXPECT_TRUE(questionMarks.Result());
}

}  // namespace
