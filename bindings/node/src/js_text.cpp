/*
 * Converts between JavaScript values and the bytes the library works on. Strings pass through a
 * per-thread UTF-16 scratch buffer and become UTF-8, whereas Buffer contents are viewed or
 * appended unchanged. TextBytes serves single texts and AppendBytes also serves batches that
 * gather many. OffsetInValue and MakeText go the other way, for error positions and results.
 */
#include "js_text.h"

#include "node_api_call.h"
#include "utf16.h"

namespace kestu_node {

namespace {

// A string's UTF-16 units, read into a buffer of this thread that every
// read reuses: a read calls no JavaScript, so nothing can reenter it. A
// buffer that a long string grew is released once its reader is done.
class Utf16Units {
 public:
  Utf16Units() = default;
  Utf16Units(const Utf16Units&) = delete;
  Utf16Units& operator=(const Utf16Units&) = delete;
  ~Utf16Units() {
    // Swapping with an empty string gives the memory back, which clear() need not do. Up to 65,536
    // units are kept for the next read.
    if (scratch_.capacity() > kKeptUnits) std::u16string().swap(scratch_);
  }

  bool Read(napi_env env, napi_value value) {
    size_t length = 0;
    // With no buffer, the call only reports the length in units, without the NUL.
    if (!Succeeded(env, napi_get_value_string_utf16(env, value, nullptr, 0, &length))) return false;
    scratch_.resize(length + 1);  // room for the NUL Node-API writes
    if (!Succeeded(env, napi_get_value_string_utf16(env, value, scratch_.data(), scratch_.size(), &length)))
      return false;
    // Leaves out the NUL, so "abc" resizes scratch_ to 4 units and is viewed as 3.
    view_ = std::u16string_view(scratch_.data(), length);
    return true;
  }
  std::u16string_view View() const { return view_; }

 private:
  static constexpr size_t kKeptUnits = 1 << 16;
  // Per thread because worker threads run their own environments at the same time.
  static thread_local std::u16string scratch_;
  std::u16string_view view_;
};

thread_local std::u16string Utf16Units::scratch_;

bool BufferBytes(napi_env env, napi_value value, std::string_view* bytes) {
  void* data = nullptr;
  size_t length = 0;
  if (!Succeeded(env, napi_get_buffer_info(env, value, &data, &length))) return false;
  *bytes = std::string_view(static_cast<const char*>(data), length);
  return true;
}

}  // namespace

// The kind alone decides the encoding, so a key and its texts have to be of one kind.
kestu_cipher_encoding EncodingOf(TextKind kind) {
  return kind == TextKind::kString ? KESTU_CIPHER_ENCODING_UTF8 : KESTU_CIPHER_ENCODING_GBK;
}

bool KindOf(napi_env env, napi_value value, TextKind* kind) {
  napi_valuetype type;
  // Not passed to Succeeded: callers throw their own TypeError, and nothing may be pending before
  // that.
  if (napi_typeof(env, value, &type) != napi_ok) return false;
  if (type == napi_string) {
    *kind = TextKind::kString;
    return true;
  }
  bool buffer = false;
  if (type != napi_object || napi_is_buffer(env, value, &buffer) != napi_ok || !buffer) return false;
  *kind = TextKind::kBuffer;
  return true;
}

bool AppendBytes(napi_env env, napi_value value, TextKind kind, std::string& out) {
  if (kind == TextKind::kBuffer) {
    std::string_view bytes;
    if (!BufferBytes(env, value, &bytes)) return false;
    out.append(bytes);
    return true;
  }
  Utf16Units units;
  if (!units.Read(env, value)) return false;
  AppendUtf8(units.View(), out);
  return true;
}

bool TextBytes::Read(napi_env env, napi_value value, TextKind kind) {
  // No copy is made: the view points into the Buffer's own memory, so it must not outlive the
  // value.
  if (kind == TextKind::kBuffer) return BufferBytes(env, value, &view_);
  utf8_.clear();
  if (!AppendBytes(env, value, kind, utf8_)) return false;
  // Set after the append, which may move utf8_'s storage. A copy of this object would still view
  // the original's string.
  view_ = utf8_;
  return true;
}

bool OffsetInValue(napi_env env, napi_value value, TextKind kind, std::size_t offset, std::size_t* units) {
  if (kind == TextKind::kBuffer) {
    *units = offset;
    return true;
  }
  // The UTF-16 units were not kept, so the string is read again. In "é1" the digit is at byte
  // offset 2 but at unit 1.
  Utf16Units text;
  if (!text.Read(env, value)) return false;
  *units = Utf16UnitsBefore(text.View(), offset);
  return true;
}

// Each of the three calls copies the bytes, so the caller may free its output buffer right after.
// Latin-1 matches UTF-8 only below 0x80, hence the need for ascii to be true of the bytes.
napi_value MakeText(napi_env env, TextKind kind, std::string_view bytes, bool ascii) {
  napi_value result = nullptr;
  napi_status status;
  if (kind == TextKind::kBuffer)
    status = napi_create_buffer_copy(env, bytes.size(), bytes.data(), nullptr, &result);
  else if (ascii)
    status = napi_create_string_latin1(env, bytes.data(), bytes.size(), &result);
  else
    status = napi_create_string_utf8(env, bytes.data(), bytes.size(), &result);
  return Succeeded(env, status) ? result : nullptr;
}

}  // namespace kestu_node
