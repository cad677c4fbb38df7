// Decryption. Strict (the default): a cipher text is read only when it is
// one that encryption gives: canonical Base64 (its three escapes undone in
// the command form) of whole blocks, the last block ending in PKCS #5
// padding, and a deciphered text with the command form's byte-order mark in
// front (unless it is empty), no zero byte, and characters GBK holds
// exactly; the text comes back as it was enciphered (trimmed on request).
// Lenient: what the plugin delivers for any cipher text, by its own rules.
// Every text's blocks are gathered into one buffer and deciphered in one
// engine call; then each text is finished in order.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kestu_cipher/path/block_buffer.h"
#include "kestu_cipher/path/caller_text.h"
#include "kestu_cipher/path/format.h"
#include "kestu_cipher/path/texts.h"
#include "kestu_cipher/path/trimming.h"
#include "kestu_cipher/text/base64.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/cp936.h"
#include "kestu_cipher/text/escapes.h"

namespace kestu_cipher::path {

namespace {

constexpr std::size_t kMostGathered = 48 * 1024;
constexpr std::size_t kMostEntries = 256;

bool IsAscii(std::string_view text) {
  return text::bytes::AsciiPrefix(text.data(), text.size()) == text.size();
}

std::size_t FirstZeroByte(std::string_view bytes) {
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data())
              : std::string_view::npos;
}

// Decodes a cipher text that must be canonical Base64, its escapes undone
// first when `escaped`, into `out` (given.size() / 4 * 3 + 8 bytes there).
// Returns the byte count, or kNotCanonical with failedAt set to the
// position in `given` of the first character that keeps it from being
// canonical. The escapes are undone a piece at a time, so no copy of the
// whole text is made.
std::size_t DecodeStrictly(std::string_view given, bool escaped, unsigned char* out, std::size_t& failedAt) {
  auto fail = [&]() {
    if (!escaped) {
      failedAt = text::FirstNonCanonical(given);
      return text::kNotCanonical;
    }
    std::string unescaped(given.size() + text::kUnescapeSlack, '\0');
    unescaped.resize(text::UnescapeBase64(given, unescaped.data()));
    failedAt = text::PositionInEscaped(given, text::FirstNonCanonical(unescaped));
    return text::kNotCanonical;
  };
  if (!escaped) {
    const std::size_t n = text::DecodeCanonicalBase64(given, out);
    return n != text::kNotCanonical ? n : fail();
  }
  constexpr std::size_t kPiece = 4096;
  char piece[kPiece + 4 + text::kUnescapeSlack];
  std::size_t carried = 0, written = 0;
  for (std::size_t at = 0; at < given.size();) {
    std::size_t end = std::min(at + kPiece, given.size());
    // An escape is never cut in two: a piece ends before a "%" in its last two places.
    if (end < given.size()) {
      if (given[end - 1] == '%')
        end -= 1;
      else if (given[end - 2] == '%')
        end -= 2;
    }
    const std::size_t length = carried + text::UnescapeBase64(given.substr(at, end - at), piece + carried);
    const bool last = end == given.size();
    const std::size_t take = last ? length : length / 4 * 4;
    const std::size_t n = text::DecodeCanonicalBase64(std::string_view(piece, take), out + written);
    // A piece before the last holds no "=": its groups give three bytes each.
    if (n == text::kNotCanonical || (!last && n != take / 4 * 3)) return fail();
    written += n;
    carried = length - take;
    std::memmove(piece, piece + take, carried);
    at = end;
  }
  return written;
}

class Decryption {
 public:
  Decryption(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags, const kestu_cipher_span* texts,
             Output& output, TextOutcome* outcomes)
      : key_(key),
        command_(form == KESTU_CIPHER_FORM_COMMAND),
        lenient_((flags & KESTU_CIPHER_FLAG_LENIENT) != 0),
        trim_((flags & KESTU_CIPHER_FLAG_TRIM) != 0),
        utf8Caller_(key.Encoding() == KESTU_CIPHER_ENCODING_UTF8),
        texts_(texts),
        output_(output),
        outcomes_(outcomes) {}

  void Text(std::size_t index) {
    outcomes_[index] = {};
    const bool gathered = lenient_ ? GatherLeniently(index) : GatherStrictly(index);
    if (!gathered) return;
    if (entryCount_ == kMostEntries || gathered_.Size() >= kMostGathered) Flush();
  }

  void Flush() {
    if (entryCount_ == 0) return;
    DecipherBlocks(key_.Schedules(), gathered_.Data(), gathered_.Data(), gathered_.Size() / kBlock);
    for (std::size_t i = 0; i < entryCount_; ++i) {
      const Entry& entry = entries_[i];
      const std::string_view bytes(reinterpret_cast<const char*>(gathered_.Data()) + entry.at, entry.bytes);
      TextOutcome& outcome = outcomes_[entry.text];
      const std::size_t start = output_.Length();
      outcome.failure = lenient_ ? FinishLeniently(bytes) : FinishStrictly(entry.text, bytes, false);
      if (outcome.failure.Ok()) {
        outcome.offset = start;
        outcome.length = output_.Length() - start;
      }
    }
    entryCount_ = 0;
    gathered_.Clear();
  }

 private:
  // Plain data, so the array of them is not filled at every call.
  struct Entry {
    std::size_t text;
    std::size_t at;  // in gathered_
    std::size_t bytes;
  };

  std::string_view Given(std::size_t index) const { return TextOf(texts_[index]); }

  void Fail(std::size_t index, Fault fault, std::size_t offset) {
    outcomes_[index].failure = {fault, Input::kText, offset};
  }

  void Keep(std::size_t index, std::size_t at, std::size_t bytes) {
    entries_[entryCount_++] = {index, at, bytes};
    gathered_.Keep(bytes);
  }

  // --- Strict ---------------------------------------------------------------

  bool GatherStrictly(std::size_t index) {
    const std::string_view given = Given(index);
    const std::size_t room = given.size() / 4 * 3 + 8;
    if (room > kMostGathered) return DecryptInTheOutput(index, room);
    const std::size_t at = gathered_.Size();
    const std::size_t n = DecodeBlocks(index, gathered_.Room(room));
    if (n == 0) return false;
    Keep(index, at, n);
    return true;
  }

  // Decodes text `index` into `into`: the bytes of its whole blocks, or 0
  // once the text has failed (no canonical Base64, or cut short of a block).
  std::size_t DecodeBlocks(std::size_t index, unsigned char* into) {
    const std::string_view given = Given(index);
    std::size_t failedAt = 0;
    const std::size_t n = DecodeStrictly(given, command_, into, failedAt);
    if (n == text::kNotCanonical) {
      FailNoBase64(index, failedAt);
      return 0;
    }
    if (n == 0 || n % kBlock != 0) {
      Fail(index, Fault::kUndecodable, given.size());
      return 0;
    }
    return n;
  }

  // Why a cipher text is no canonical Base64 (which no zero byte and no
  // byte outside ASCII is part of): as a text, no script holds it (a zero
  // byte, not valid in its encoding); in the command form, a byte outside
  // ASCII, which no Encryption result holds; else the first character
  // that breaks the Base64, at `failedAt`.
  void FailNoBase64(std::size_t index, std::size_t failedAt) {
    const std::string_view given = Given(index);
    if (!IsAscii(given) || FirstZeroByte(given) != std::string_view::npos) {
      const Failure failure = CheckCallerText(key_.Encoding(), given);
      if (!failure.Ok()) return Fail(index, failure.fault, failure.offset);
      if (command_)
        return Fail(index, Fault::kNotCipherText, text::bytes::AsciiPrefix(given.data(), given.size()));
    }
    Fail(index, Fault::kUndecodable, failedAt);
  }

  // A text too long to gather: decoded into the room its result will take,
  // deciphered there in one engine call and finished there, so that no copy
  // of it is made beside the caller's buffer. Returns false: nothing gathered.
  bool DecryptInTheOutput(std::size_t index, std::size_t room) {
    Flush();  // the texts before it come first
    const std::size_t start = output_.Length();
    auto* region = reinterpret_cast<unsigned char*>(output_.Room(room));
    const std::size_t n = DecodeBlocks(index, region);
    if (n == 0) return false;
    DecipherBlocks(key_.Schedules(), region, region, n / kBlock);
    TextOutcome& outcome = outcomes_[index];
    outcome.failure = FinishStrictly(index, std::string_view(reinterpret_cast<const char*>(region), n), true);
    if (outcome.failure.Ok()) {
      outcome.offset = start;
      outcome.length = output_.Length() - start;
    }
    return false;
  }

  // Where in the given text the character lies that holds the first bit of
  // deciphered byte `byte`.
  Failure AtDecipheredByte(std::size_t index, std::size_t byte) const {
    const std::size_t position = text::Base64PositionOfByte(byte);
    return {Fault::kUndecodable, Input::kText,
            command_ ? text::PositionInEscaped(Given(index), position) : position};
  }

  // The text of deciphered `bytes`, checked; `inPlace` when they lie where
  // the result goes (then a result converted from them is converted from a
  // copy, since it would be written over what it is read from).
  Failure FinishStrictly(std::size_t index, std::string_view bytes, bool inPlace) {
    const auto* block = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size() - kBlock;
    const std::size_t broken = BrokenPadding(block);
    if (broken < kBlock) return AtDecipheredByte(index, bytes.size() - kBlock + broken);
    std::string_view plain = bytes.substr(0, bytes.size() - static_cast<unsigned char>(bytes.back()));
    std::size_t bodyStart = 0;
    if (command_ && !plain.empty()) {
      for (std::size_t k = 0; k < kByteOrderMark.size(); ++k)
        if (k >= plain.size() || plain[k] != kByteOrderMark[k]) return AtDecipheredByte(index, k);
      bodyStart = kByteOrderMark.size();
    }
    // No zero byte and characters GBK holds exactly: the checks and the
    // conversions below refuse anything else.
    std::string_view body = plain.substr(bodyStart);
    // ASCII is its own GBK and UTF-8: only other text is converted.
    const bool converting = command_ != utf8Caller_ && !IsAscii(body);
    if (inPlace && converting) {
      inPlaceCopy_.assign(body);
      body = inPlaceCopy_;
    }
    cp936::Result converted;
    if (!converting) {
      // Given back as it is, once checked.
      converted = command_ ? cp936::CheckUtf8ToGbk(body) : cp936::CheckGbkToUtf8(body);
      if (converted.ok()) Put(command_ && trim_ ? TrimUtf8(body) : body);
    } else if (command_) {
      char* at = output_.Room(cp936::Utf8ToGbkRoom(body.size()));
      converted = cp936::Utf8ToGbk(body, at);
      if (converted.ok()) {
        const std::string_view gbk(at, converted.length);
        const std::string_view kept = trim_ ? TrimGbk(gbk) : gbk;
        output_.Keep(kept.data(), kept.size());
      }
    } else {
      char* at = output_.Room(cp936::GbkToUtf8Room(body.size()));
      converted = cp936::GbkToUtf8(body, at);
      if (converted.ok()) output_.Keep(at, converted.length);
    }
    if (!converted.ok()) return AtDecipheredByte(index, bodyStart + converted.offset);
    return {};
  }

  // --- Lenient --------------------------------------------------------------

  // The cipher text as the plugin's decoder receives it, decoded.
  bool GatherLeniently(std::size_t index) {
    const std::string_view given = Given(index);
    if (const std::size_t zero = FirstZeroByte(given); zero != std::string_view::npos) {
      Fail(index, Fault::kZeroByte, zero);
      return false;
    }
    // The GBK a script would hold: a GBK caller's bytes as they are, whatever they are.
    std::string_view script = given;
    if (utf8Caller_ && !IsAscii(given)) {
      scriptGbk_.resize(cp936::Utf8ToGbkRoom(given.size()));
      const cp936::Result converted = cp936::Utf8ToGbk(given, scriptGbk_.data());
      if (!converted.ok()) {
        Fail(index, converted.fault, converted.offset);
        return false;
      }
      scriptGbk_.resize(converted.length);
      script = scriptGbk_;
    }
    std::string_view base64 = script;
    if (command_) {
      unescaped_.resize(script.size() + text::kUnescapeSlack);
      unescaped_.resize(text::UnescapeBase64(script, unescaped_.data()));
      // The Decryption command reads its text from UTF-8 into GBK and drops
      // every "?" (what that reading makes of anything it cannot carry).
      if (!IsAscii(unescaped_)) {
        ReadLeniently(unescaped_);
        unescaped_.swap(readBack_);
      }
      unescaped_.erase(std::remove(unescaped_.begin(), unescaped_.end(), '?'), unescaped_.end());
      base64 = unescaped_;
    }
    text::DecodeBase64Leniently(base64, decoded_);
    // Only whole blocks are deciphered.
    const std::size_t n = decoded_.size() / kBlock * kBlock;
    const std::size_t at = gathered_.Size();
    if (n > 0) std::memcpy(gathered_.Room(n), decoded_.data(), n);
    Keep(index, at, n);
    return true;
  }

  Failure FinishLeniently(std::string_view bytes) {
    std::string_view text = bytes.substr(0, LenientlyUnpadded(bytes));
    text = text.substr(0, FirstZeroByte(text));
    if (command_) {
      ReadLeniently(text);
      text = trim_ ? TrimGbk(readBack_) : std::string_view(readBack_);
    }
    if (!utf8Caller_) {
      Put(text);
      return {};
    }
    char* at = output_.Room(cp936::GbkToUtf8Room(text.size()));
    const cp936::Result converted = cp936::GbkToUtf8(text, at);
    if (!converted.ok()) return {Fault::kUndecodable, Input::kText, kNoOffset};
    output_.Keep(at, converted.length);
    return {};
  }

  // The plugin's reading of bytes as UTF-8 into GBK, into readBack_.
  void ReadLeniently(std::string_view bytes) {
    readBack_.resize(cp936::LenientUtf8ToGbkRoom(bytes.size()));
    readBack_.resize(cp936::LenientUtf8ToGbk(bytes, readBack_.data()));
  }

  void Put(std::string_view bytes) {
    char* at = output_.Room(bytes.size());
    // A result may be given back from where it lies (DecryptInTheOutput).
    if (!bytes.empty()) std::memmove(at, bytes.data(), bytes.size());
    output_.Keep(at, bytes.size());
  }

  const Key& key_;
  const bool command_, lenient_, trim_, utf8Caller_;
  const kestu_cipher_span* texts_;
  Output& output_;
  TextOutcome* outcomes_;
  BlockBuffer gathered_;
  std::array<Entry, kMostEntries> entries_;
  std::size_t entryCount_ = 0;
  std::string inPlaceCopy_, scriptGbk_, unescaped_, readBack_, decoded_;
};

}  // namespace

void DecryptTexts(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
                  const kestu_cipher_span* cipherTexts, std::size_t count, Output& output,
                  TextOutcome* outcomes) {
  Decryption decryption(key, form, flags, cipherTexts, output, outcomes);
  for (std::size_t i = 0; i < count; ++i) decryption.Text(i);
  decryption.Flush();
}

}  // namespace kestu_cipher::path
