// Encryption: each text checked and taken as the bytes its form enciphers
// (the command form: the byte-order mark and the text's UTF-8; the raw
// form: its GBK), padded, and streamed into one buffer of blocks. When the
// buffer is full, and at the end, its blocks are enciphered in one engine
// call and each piece written out as Base64 in text order. A text is cut
// into pieces of whole Base64 groups (24 bytes: 3 blocks) but its last, so
// a long text needs no more than the buffer, and its pieces' Base64 joins
// up to the Base64 of the whole.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kestu_cipher/path/caller_text.h"
#include "kestu_cipher/path/format.h"
#include "kestu_cipher/path/texts.h"
#include "kestu_cipher/path/block_buffer.h"
#include "kestu_cipher/text/base64.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/cp936.h"

namespace kestu_cipher::path {

namespace {

constexpr std::size_t kGroupBytes = 24;
// The most bytes gathered before the engine runs: enough for the bitsliced
// engine's widest passes, little enough to stay in the caches.
constexpr std::size_t kMostGathered = 2048 * kGroupBytes;
constexpr std::size_t kMostPieces = 256;

// The bytes a text enciphers, in three parts that are never copied together.
struct Plaintext {
  std::string_view mark, body;
  std::size_t padding = 0;

  std::size_t Size() const { return mark.size() + body.size() + padding; }

  // Writes bytes [from, from + n) to out.
  void Copy(std::size_t from, std::size_t n, unsigned char* out) const {
    auto part = [&](std::string_view bytes) {
      if (from < bytes.size() && n > 0) {
        const std::size_t take = std::min(n, bytes.size() - from);
        std::memcpy(out, bytes.data() + from, take);
        out += take;
        n -= take;
        from = 0;
      } else {
        from -= std::min(from, bytes.size());
      }
    };
    part(mark);
    part(body);
    if (n > 0) std::memset(out, static_cast<int>(padding), n);
  }

  // Writes all of it to out, with kBlock bytes of room past the body: the
  // padding is stored as one word.
  void CopyWhole(unsigned char* out) const {
    if (mark.size() == kByteOrderMark.size()) std::memcpy(out, kByteOrderMark.data(), kByteOrderMark.size());
    out += mark.size();
    if (!body.empty()) std::memcpy(out, body.data(), body.size());
    const std::uint64_t pad = 0x0101010101010101u * padding;
    std::memcpy(out + body.size(), &pad, kBlock);
  }
};

class Encryption {
 public:
  Encryption(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags, Output& output,
             TextOutcome* outcomes)
      : key_(key),
        command_(form == KESTU_CIPHER_FORM_COMMAND),
        escape_(command_ && (flags & KESTU_CIPHER_FLAG_NO_ESCAPE) == 0),
        output_(output),
        outcomes_(outcomes) {}

  void Text(std::size_t index, std::string_view text) {
    TextOutcome& outcome = outcomes_[index];
    outcome = {};
    if (GatherConverted(index, text)) return;
    Plaintext plain;
    outcome.failure = Body(text, plain.body);
    if (!outcome.failure.Ok()) {
      outcome.failure.input = Input::kText;
      return;
    }
    plain.mark = command_ ? kByteOrderMark : std::string_view();
    plain.padding = PaddingLength(plain.mark.size() + plain.body.size());
    // The body may live in converted_ only until the text is gathered.
    const std::size_t size = plain.Size();
    if (size + kBlock <= kMostGathered - gathered_.Size()) {
      plain.CopyWhole(gathered_.Room(size + kBlock));
      AddPiece({index, gathered_.Size(), size, true});
      return;
    }
    for (std::size_t done = 0; done < size;) {
      std::size_t room = kMostGathered - gathered_.Size();
      if (room < kGroupBytes && size - done > room) {
        Flush();
        room = kMostGathered;
      }
      const std::size_t take = size - done <= room ? size - done : room / kGroupBytes * kGroupBytes;
      plain.Copy(done, take, gathered_.Room(take));
      AddPiece({index, gathered_.Size(), take, done == 0});
      done += take;
    }
  }

  void Flush() {
    if (pieceCount_ == 0) return;
    EncipherBlocks(key_.Schedules(), gathered_.Data(), gathered_.Data(), gathered_.Size() / kBlock);
    for (std::size_t i = 0; i < pieceCount_; ++i) {
      const Piece& piece = pieces_[i];
      TextOutcome& outcome = outcomes_[piece.text];
      if (piece.first) outcome.offset = output_.Length();
      const unsigned char* bytes = gathered_.Data() + piece.at;
      const std::size_t readable = gathered_.ReadableFrom(piece.at);
      std::size_t written;
      char* at;
      if (escape_) {
        at = output_.Room(text::EscapedBase64Room(piece.bytes));
        written = text::EncodeEscapedBase64(bytes, piece.bytes, readable, at);
      } else {
        at = output_.Room(text::Base64Length(piece.bytes));
        written = text::EncodeBase64(bytes, piece.bytes, readable, at);
      }
      output_.Keep(at, written);
      outcome.length += written;
    }
    pieceCount_ = 0;
    gathered_.Clear();
  }

 private:
  // Plain data, so the array of them is not filled at every call.
  struct Piece {
    std::size_t text;
    std::size_t at;  // in gathered_
    std::size_t bytes;
    bool first;  // the text's first piece
  };

  // A text the form takes in the other encoding, converted straight into
  // the gathered blocks behind the mark and padded there, when the most its
  // conversion can write fits there whole (else false: it goes piece by
  // piece). The conversion is the check.
  bool GatherConverted(std::size_t index, std::string_view text) {
    const bool utf8Caller = key_.Encoding() == KESTU_CIPHER_ENCODING_UTF8;
    if (command_ == utf8Caller) return false;
    const std::string_view mark = command_ ? kByteOrderMark : std::string_view();
    const std::size_t room =
        mark.size() + (utf8Caller ? cp936::Utf8ToGbkRoom(text.size()) : cp936::GbkToUtf8Room(text.size())) +
        kBlock;
    if (room > kMostGathered) return false;
    if (room > kMostGathered - gathered_.Size()) Flush();
    unsigned char* at = gathered_.Room(room);
    if (!mark.empty()) std::memcpy(at, mark.data(), mark.size());
    char* body = reinterpret_cast<char*>(at + mark.size());
    const cp936::Result converted = utf8Caller ? cp936::Utf8ToGbk(text, body) : cp936::GbkToUtf8(text, body);
    if (!converted.ok()) {
      outcomes_[index].failure = converted.AsFailure();
      outcomes_[index].failure.input = Input::kText;
      return true;
    }
    const std::size_t length = mark.size() + converted.length;
    const std::size_t padding = PaddingLength(length);
    std::memset(at + length, static_cast<int>(padding), padding);
    AddPiece({index, gathered_.Size(), length + padding, true});
    return true;
  }

  // Keeps the piece's bytes, written at the end of the gathered ones.
  void AddPiece(const Piece& piece) {
    pieces_[pieceCount_++] = piece;
    gathered_.Keep(piece.bytes);
    if (pieceCount_ == kMostPieces) Flush();
  }

  // The text checked as one a script could hold, and its bytes as the form
  // enciphers them (the command form UTF-8, the raw form GBK): the text
  // itself, or converted, the conversion being the check.
  Failure Body(std::string_view text, std::string_view& body) {
    const bool utf8Caller = key_.Encoding() == KESTU_CIPHER_ENCODING_UTF8;
    // ASCII is the same bytes in both encodings.
    if (command_ == utf8Caller || text::bytes::AsciiPrefix(text.data(), text.size()) == text.size()) {
      body = text;
      return CheckCallerText(key_.Encoding(), text);
    }
    const std::size_t room =
        utf8Caller ? cp936::Utf8ToGbkRoom(text.size()) : cp936::GbkToUtf8Room(text.size());
    if (room > convertedSize_) {
      converted_ = std::make_unique_for_overwrite<char[]>(room);
      convertedSize_ = room;
    }
    const cp936::Result converted =
        utf8Caller ? cp936::Utf8ToGbk(text, converted_.get()) : cp936::GbkToUtf8(text, converted_.get());
    body = {converted_.get(), converted.length};
    return converted.AsFailure();
  }

  const Key& key_;
  const bool command_;
  const bool escape_;
  Output& output_;
  TextOutcome* outcomes_;
  BlockBuffer gathered_;
  std::array<Piece, kMostPieces> pieces_;
  std::size_t pieceCount_ = 0;
  std::unique_ptr<char[]> converted_;
  std::size_t convertedSize_ = 0;
};

}  // namespace

void EncryptTexts(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
                  const kestu_cipher_span* texts, std::size_t count, Output& output, TextOutcome* outcomes) {
  Encryption encryption(key, form, flags, output, outcomes);
  for (std::size_t i = 0; i < count; ++i) encryption.Text(i, TextOf(texts[i]));
  encryption.Flush();
}

}  // namespace kestu_cipher::path
