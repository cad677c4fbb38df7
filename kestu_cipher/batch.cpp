#include "kestu_cipher/batch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/trim_spaces.h"
#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/fast_text/base64.h"
#include "kestu_cipher/fast_text/bytes.h"
#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/fast_text/percent_escape.h"
#include "kestu_cipher/fast_text/utf8.h"

namespace kestu_cipher {

namespace {

// A batch runs in two steps. First each text is read: the usual text (valid
// in its encoding; for decryption canonical Base64 of whole blocks) has its
// blocks appended to one buffer; any other text goes through the per-text
// path (Key::Encrypt, Key::Decrypt) at once. Then one engine call runs over
// every gathered block, and each text's result is finished from its blocks.
// Whenever a finishing step meets anything but the usual case (a padding
// that is not PKCS #5, a zero byte, a failed conversion), that text too is
// handed to the per-text path, which alone decides failures and their
// details: so a batch gives exactly what the texts one by one give.

constexpr std::size_t kBlock = 8;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text) {
  return fast_text::bytes::AsciiPrefix(text.data(), text.size()) == text.size();
}

// The code points of the Basic Multilingual Plane that GBK holds and gives
// back as they were: UTF-8 made only of them (and ASCII) reads the same
// after a trip through GBK, so a batch can skip both conversions for it.
// Built once from the same table-driven conversions, a code point at a time
// (they convert a text character by character).
class GbkRoundTrips {
 public:
  GbkRoundTrips() {
    std::string gbk, back;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::string utf8 = fast_text::EncodeUtf8(c);
      // Two GBK bytes each: a single byte of 0x80 or above (the euro sign in
      // code page 936) would be read as a lead byte by the trimming.
      if (fast_text::Utf8ToGbk(utf8, fast_text::Unmappable::kReject, gbk) == fast_text::Conversion::kOk &&
          gbk.size() == 2 && fast_text::GbkToUtf8(gbk, back) == fast_text::Conversion::kOk && back == utf8)
        bits_[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
  }

  // Whether the text is well-formed UTF-8 of ASCII and such code points
  // only, without a zero byte.
  bool Hold(std::string_view text) const {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
      // ASCII a block at a time, up to the next other byte.
      if (static_cast<std::size_t>(end - p) >= fast_text::bytes::kBlock) {
        const unsigned high = fast_text::bytes::HighBytes(reinterpret_cast<const char*>(p));
        const unsigned zeros = fast_text::bytes::EqualBytes(reinterpret_cast<const char*>(p), '\0');
        // A zero byte before the first byte of 0x80 up (or in a block without one).
        if (zeros != 0 &&
            (high == 0 || fast_text::bytes::TrailingZeros(zeros) < fast_text::bytes::TrailingZeros(high)))
          return false;
        if (high == 0) {
          p += fast_text::bytes::kBlock;
          continue;
        }
        p += fast_text::bytes::TrailingZeros(high);
      } else if (*p < 0x80) {
        if (*p == 0) return false;
        ++p;
        continue;
      }
      char32_t c = 0;
      std::size_t length = 3;
      // Three bytes, most of Chinese: decoded here (surrogates have no bits).
      if (end - p >= 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        c = static_cast<char32_t>(p[0] & 0x0F) << 12 | static_cast<char32_t>(p[1] & 0x3F) << 6 |
            (p[2] & 0x3F);
        if (c < 0x800) return false;
      } else {
        length = fast_text::DecodeUtf8(p, static_cast<std::size_t>(end - p), c);
        if (length == 0 || c > 0xFFFF) return false;
      }
      if ((bits_[c >> 6] >> (c & 63) & 1) == 0) return false;
      p += length;
    }
    return true;
  }

 private:
  std::uint64_t bits_[1024] = {};
};

const GbkRoundTrips& RoundTrips() {
  static const GbkRoundTrips roundTrips;
  return roundTrips;
}

// The UTF-8 text without the spaces (ASCII and full-width, U+3000) at both
// ends: what trimming its GBK gives, read back, when GBK holds every one of
// its characters.
std::string_view TrimUtf8Spaces(std::string_view text) {
  constexpr std::string_view kFullWidth = "\xE3\x80\x80";
  for (;;) {
    if (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    else if (text.substr(0, 3) == kFullWidth)
      text.remove_prefix(3);
    else
      break;
  }
  for (;;) {
    if (!text.empty() && text.back() == ' ')
      text.remove_suffix(1);
    else if (text.size() >= 3 && text.substr(text.size() - 3) == kFullWidth)
      text.remove_suffix(3);
    else
      break;
  }
  return text;
}

bool HasZeroByte(std::string_view text) { return std::memchr(text.data(), 0, text.size()) != nullptr; }

// Bytes appended through pointers: room is made first, then written and
// kept, so nothing is zero-filled on the way.
class Buffer {
 public:
  // Room for n more bytes past the end; where they go.
  char* Room(std::size_t n) {
    if (n > capacity_ - length_) {
      const std::size_t capacity = std::max(length_ + n, 2 * capacity_);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      if (length_ > 0) std::memcpy(grown.get(), data_.get(), length_);
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + length_;
  }
  void Keep(std::size_t n) { length_ += n; }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    Keep(bytes.size());
  }
  char* Data() { return data_.get(); }
  std::size_t Size() const { return length_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0, length_ = 0;
};

// One text of the batch: its gathered blocks, or the per-text path's outcome.
struct Entry {
  bool gathered = false;
  std::size_t firstBlock = 0;  // in the gathered buffer
  std::size_t blocks = 0;
  Outcome outcome;
  std::string fallback;  // the per-text path's result
};

// Where the results go: straight into the caller's buffer when every bound
// fits, otherwise into a string first, so that the caller's buffer stays
// untouched when the results do not fit.
class Sink {
 public:
  Sink(char* out, std::size_t capacity, bool direct) : out_(out), capacity_(capacity), direct_(direct) {}

  // Where n bytes can be written in place past the results so far, or null
  // when they cannot; Keep then takes what was written.
  char* Room(std::size_t n) { return direct_ && capacity_ - length_ >= n ? out_ + length_ : nullptr; }
  void Keep(std::size_t n) { length_ += n; }

  // Room for n more bytes of the current result.
  char* Extend(std::size_t n) {
    if (direct_) {
      char* at = out_ + length_;
      length_ += n;
      return at;
    }
    gathered_.resize(length_ + n);
    char* at = gathered_.data() + length_;
    length_ += n;
    return at;
  }
  void Append(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
  }
  std::size_t Length() const { return length_; }
  bool Direct() const { return direct_; }
  const std::string& Gathered() const { return gathered_; }

 private:
  char* out_;
  std::size_t capacity_;
  bool direct_;
  std::size_t length_ = 0;
  std::string gathered_;
};

// The most that every result of the batch can take together.
std::size_t BatchBound(Direction direction, kestu_cipher_form form, kestu_cipher_encoding encoding,
                       const kestu_cipher_span* texts, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t bound = direction == Direction::kEncrypt
                            ? kestu_cipher_encrypt_bound(form, encoding, texts[i].length)
                            : kestu_cipher_decrypt_bound(form, encoding, texts[i].length);
    if (bound > SIZE_MAX - total) return SIZE_MAX;
    total += bound;
  }
  return total;
}

// --- Encryption -------------------------------------------------------------

class EncryptBatch {
 public:
  EncryptBatch(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags)
      : key_(key), form_(form), flags_(flags), roundTrips_(RoundTrips()) {}

  // The bytes the cipher runs on, padded, appended to the buffer; false when
  // the text is not the usual case.
  bool Gather(std::string_view text, Entry& entry) {
    const std::size_t start = plain_.Size();
    const bool utf8Key = key_.Encoding() == KESTU_CIPHER_ENCODING_UTF8;
    // The round-trip check finds zero bytes on its way.
    const bool held = form_ == KESTU_CIPHER_FORM_COMMAND && utf8Key && roundTrips_.Hold(text);
    if (!held && HasZeroByte(text)) return false;
    if (form_ == KESTU_CIPHER_FORM_COMMAND) {
      // The cipher reads the text as UTF-8 behind the byte-order mark. UTF-8
      // whose characters all read back through GBK is enciphered as it is,
      // and so is ASCII.
      std::string_view utf8 = text;
      if (!(utf8Key ? held : IsAscii(text))) {
        if (utf8Key) {
          // GBK holds some characters twice over: the command form
          // enciphers what the script's GBK reads back as.
          if (fast_text::Utf8ToGbk(text, fast_text::Unmappable::kReject, gbk_) != fast_text::Conversion::kOk)
            return false;
          if (fast_text::GbkToUtf8(gbk_, utf8_) != fast_text::Conversion::kOk) return false;
        } else if (fast_text::GbkToUtf8(text, utf8_) != fast_text::Conversion::kOk) {
          return false;
        }
        utf8 = utf8_;
      }
      plain_.Append(kByteOrderMark);
      plain_.Append(utf8);
    } else if (utf8Key) {
      // The text as a script holds it, GBK, converted straight into the blocks.
      std::size_t length = 0;
      char* gbk = plain_.Room(text.size() + fast_text::kUtf8ToGbkSlack);
      if (fast_text::Utf8ToGbk(text, fast_text::Unmappable::kReject, gbk, length) !=
          fast_text::Conversion::kOk)
        return false;
      plain_.Keep(length);
    } else {
      // GBK as it is, once it is known to be valid GBK.
      if (!IsAscii(text) && fast_text::GbkToUtf8(text, utf8_) != fast_text::Conversion::kOk) return false;
      plain_.Append(text);
    }
    const std::size_t pad = kBlock - (plain_.Size() - start) % kBlock;
    std::memset(plain_.Room(pad), static_cast<int>(pad), pad);
    plain_.Keep(pad);
    entry.firstBlock = start / kBlock;
    entry.blocks = (plain_.Size() - start) / kBlock;
    return true;
  }

  void Run() {
    auto* bytes = reinterpret_cast<std::uint8_t*>(plain_.Data());
    bitslice::EncryptBlocks(key_.Schedule(), bytes, bytes, plain_.Size() / kBlock);
  }

  // Base64 of the entry's blocks, escaped in the command form unless asked not to.
  void Finish(const Entry& entry, Sink& sink) {
    const auto* blocks = reinterpret_cast<const unsigned char*>(plain_.Data()) + entry.firstBlock * kBlock;
    const std::size_t n = entry.blocks * kBlock;
    const bool escape = form_ == KESTU_CIPHER_FORM_COMMAND && (flags_ & KESTU_CIPHER_FLAG_NO_ESCAPE) == 0;
    if (!escape) {
      fast_text::Base64Encode(blocks, n, sink.Extend(fast_text::Base64Length(n)));
      return;
    }
    // Straight into the caller's buffer while the encoder's room fits there.
    const std::size_t room = fast_text::Base64EscapedRoom(n);
    if (char* at = sink.Room(room)) {
      sink.Keep(fast_text::Base64EncodeEscaped(blocks, n, at));
      return;
    }
    char* escaped = escaped_.Room(room);
    sink.Append(std::string_view(escaped, fast_text::Base64EncodeEscaped(blocks, n, escaped)));
  }

  void Reserve(std::size_t bytes) { plain_.Room(bytes); }

 private:
  const Key& key_;
  kestu_cipher_form form_;
  kestu_cipher_flags flags_;
  const GbkRoundTrips& roundTrips_;
  Buffer plain_;  // every gathered text's padded blocks, enciphered in place
  std::string gbk_, utf8_;
  Buffer escaped_;  // one text's at a time
};

// --- Decryption -------------------------------------------------------------

class DecryptBatch {
 public:
  DecryptBatch(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags)
      : key_(key), form_(form), trim_((flags & KESTU_CIPHER_FLAG_TRIM) != 0), roundTrips_(RoundTrips()) {}

  bool Gather(std::string_view text, Entry& entry) {
    // Canonical Base64 of whole blocks, the text the plugin's lenient
    // decoder reads as any decoder does: the text its bytes encode to. It
    // is ASCII without zero bytes, which both encodings read as it is.
    std::string_view base64 = text;
    if (form_ == KESTU_CIPHER_FORM_COMMAND) {
      char* unescaped = unescaped_.Room(text.size());
      base64 = std::string_view(unescaped, fast_text::UndoBase64Escapes(text, unescaped));
    }
    auto* out = reinterpret_cast<unsigned char*>(cipher_.Room(base64.size() / 4 * 3 + 8));
    const std::size_t n = fast_text::Base64DecodeCanonical(base64, out);
    if (n == fast_text::kNotCanonical || n == 0 || n % kBlock != 0) return false;
    entry.firstBlock = cipher_.Size() / kBlock;
    entry.blocks = n / kBlock;
    cipher_.Keep(n);
    return true;
  }

  void Run() {
    auto* bytes = reinterpret_cast<std::uint8_t*>(cipher_.Data());
    bitslice::DecryptBlocks(key_.Schedule(), bytes, bytes, cipher_.Size() / kBlock);
  }

  // The entry's result from its deciphered blocks; false when it is not the
  // usual case (nothing written then).
  bool Finish(const Entry& entry, Sink& sink) {
    std::string_view plain(cipher_.Data() + entry.firstBlock * kBlock, entry.blocks * kBlock);
    // PKCS #5 padding, which both readings remove alike.
    const unsigned count = static_cast<unsigned char>(plain.back());
    if (count < 1 || count > kBlock) return false;
    for (std::size_t i = plain.size() - count; i < plain.size(); ++i)
      if (static_cast<unsigned char>(plain[i]) != count) return false;
    plain.remove_suffix(count);
    const bool command = form_ == KESTU_CIPHER_FORM_COMMAND;
    // UTF-8 (command form), behind the byte-order mark or not; text that the
    // round trip holds (no zero byte in it) comes back as it is, trimmed.
    std::string_view utf8 = plain;
    if (command && utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      utf8.remove_prefix(kByteOrderMark.size());
    if (command && key_.Encoding() == KESTU_CIPHER_ENCODING_UTF8 && roundTrips_.Hold(utf8)) {
      sink.Append(trim_ ? TrimUtf8Spaces(utf8) : utf8);
      return true;
    }
    // The deciphered text would end at a zero byte.
    if (HasZeroByte(plain)) return false;
    std::string_view gbk = plain;
    if (command) {
      // Into GBK with "?" for what GBK lacks, trimmed of spaces at both ends.
      if (fast_text::Utf8ToGbk(utf8, fast_text::Unmappable::kQuestionMark, gbk_) !=
          fast_text::Conversion::kOk)
        return false;
      if (trim_) {
        trimmed_ = TrimSpaces(gbk_);
        gbk = trimmed_;
      } else {
        gbk = gbk_;
      }
    }
    if (key_.Encoding() == KESTU_CIPHER_ENCODING_UTF8 && !IsAscii(gbk)) {
      if (fast_text::GbkToUtf8(gbk, utf8_) != fast_text::Conversion::kOk) return false;
      sink.Append(utf8_);
      return true;
    }
    sink.Append(gbk);
    return true;
  }

  void Reserve(std::size_t bytes) { cipher_.Room(bytes); }

 private:
  const Key& key_;
  kestu_cipher_form form_;
  bool trim_;
  const GbkRoundTrips& roundTrips_;
  Buffer cipher_;     // every gathered text's cipher blocks, deciphered in place
  Buffer unescaped_;  // one text's Base64 at a time
  std::string gbk_, trimmed_, utf8_;
};

void SetResult(kestu_cipher_result& r, const Outcome& outcome, std::size_t offset, std::size_t length) {
  r.status = outcome.status;
  r.detail = {outcome.input, outcome.offset};
  r.offset = outcome.Ok() ? offset : 0;
  r.length = outcome.Ok() ? length : 0;
}

std::string_view TextOf(const kestu_cipher_span& span) {
  return std::string_view(span.data ? span.data : "", span.length);
}

}  // namespace

kestu_cipher_status RunBatch(const Key& key, Direction direction, kestu_cipher_form form,
                             kestu_cipher_flags flags, const kestu_cipher_span* texts, std::size_t count,
                             char* out, std::size_t outCapacity, std::size_t* outLength,
                             kestu_cipher_result* results) {
  Sink sink(out, outCapacity, BatchBound(direction, form, key.Encoding(), texts, count) <= outCapacity);
  std::vector<Entry> entries(count);
  std::size_t inputBytes = 0;
  for (std::size_t i = 0; i < count; ++i) inputBytes += texts[i].length;

  auto perText = [&](std::size_t i) {
    Entry& entry = entries[i];
    entry.gathered = false;
    entry.outcome = direction == Direction::kEncrypt
                        ? key.Encrypt(form, flags, TextOf(texts[i]), entry.fallback)
                        : key.Decrypt(form, flags, TextOf(texts[i]), entry.fallback);
  };
  auto emitFallback = [&](std::size_t i) {
    const std::size_t start = sink.Length();
    if (entries[i].outcome.Ok()) sink.Append(entries[i].fallback);
    SetResult(results[i], entries[i].outcome, start, sink.Length() - start);
  };

  if (direction == Direction::kEncrypt) {
    EncryptBatch batch(key, form, flags);
    // UTF-8 behind its mark and the padding: at most 1.5 times the text, plus 11.
    batch.Reserve(inputBytes + inputBytes / 2 + 11 * count);
    for (std::size_t i = 0; i < count; ++i) {
      entries[i].gathered = batch.Gather(TextOf(texts[i]), entries[i]);
      if (!entries[i].gathered) perText(i);
    }
    batch.Run();
    for (std::size_t i = 0; i < count; ++i) {
      if (!entries[i].gathered) {
        emitFallback(i);
        continue;
      }
      const std::size_t start = sink.Length();
      batch.Finish(entries[i], sink);
      SetResult(results[i], Outcome{}, start, sink.Length() - start);
    }
  } else {
    DecryptBatch batch(key, form, flags);
    batch.Reserve(inputBytes / 4 * 3 + 8);
    for (std::size_t i = 0; i < count; ++i) {
      entries[i].gathered = batch.Gather(TextOf(texts[i]), entries[i]);
      if (!entries[i].gathered) perText(i);
    }
    batch.Run();
    for (std::size_t i = 0; i < count; ++i) {
      if (entries[i].gathered) {
        const std::size_t start = sink.Length();
        if (batch.Finish(entries[i], sink)) {
          SetResult(results[i], Outcome{}, start, sink.Length() - start);
          continue;
        }
        perText(i);
      }
      emitFallback(i);
    }
  }

  *outLength = sink.Length();
  if (sink.Direct()) return KESTU_CIPHER_OK;
  if (sink.Length() > outCapacity) return KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  if (sink.Length() > 0) std::memcpy(out, sink.Gathered().data(), sink.Length());
  return KESTU_CIPHER_OK;
}

}  // namespace kestu_cipher
