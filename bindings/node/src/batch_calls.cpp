/*
 * Runs an array of texts through one key, chunk by chunk. For each chunk the texts are copied into
 * one contiguous buffer, an output buffer is sized from the sum of their bounds, the library's
 * batch call fills it, and each outcome becomes an element of the result array. The first failure
 * ends the whole call with an exception, and results already made are dropped. An empty array
 * gives an empty array without a library call.
 */
#include "batch_calls.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "call_arguments.h"
#include "cipher_error.h"
#include "node_api_call.h"

namespace kestu_node {

namespace {

// A chunk ends after this many texts, or once their bytes pass this size.
constexpr uint32_t kChunkTexts = 4096;
// Tested before a text is read, not after, so a chunk can pass this size by its last text: with
// 1,048,575 bytes held, one more text of any length still goes in.
constexpr size_t kChunkBytes = size_t{1} << 20;

// The values made while it is open are released when it closes.
class HandleScope {
 public:
  // scope_ stays nullptr if opening fails, and the destructor then closes nothing.
  explicit HandleScope(napi_env env) : env_(env) { napi_open_handle_scope(env, &scope_); }
  ~HandleScope() {
    if (scope_) napi_close_handle_scope(env_, scope_);
  }
  HandleScope(const HandleScope&) = delete;
  HandleScope& operator=(const HandleScope&) = delete;

 private:
  napi_env env_;
  napi_handle_scope scope_ = nullptr;
};

// The texts of one chunk, one after another in `bytes`.
struct Chunk {
  std::string bytes;
  std::vector<size_t> starts;  // where each text starts, and then bytes.size()
  std::vector<kestu_cipher_span> spans;
};

// Reads texts from `first` on into chunk until it is full; *end: the index
// after its last text.
bool ReadChunk(napi_env env, napi_value texts, uint32_t first, uint32_t count, TextKind kind, Chunk& chunk,
               uint32_t* end) {
  // Covers the element handles of one chunk, at most kChunkTexts of them; they are dead on return,
  // and only the copied bytes remain.
  HandleScope scope(env);
  chunk.bytes.clear();
  chunk.starts.clear();
  uint32_t index = first;
  // The byte count starts at 0, so a chunk takes at least one text whenever first < count, however
  // long that text is. RunBatch's loop relies on this to advance.
  for (; index < count && index - first < kChunkTexts && chunk.bytes.size() < kChunkBytes; ++index) {
    napi_value text = nullptr;
    if (!Succeeded(env, napi_get_element(env, texts, index, &text))) return false;
    if (!CheckKind(env, text, kind, "text", index)) return false;
    chunk.starts.push_back(chunk.bytes.size());
    if (!AppendBytes(env, text, kind, chunk.bytes)) return false;
  }
  // The closing entry gives the last text its length. Texts of 3, 0 and 5 bytes leave starts at 0,
  // 3, 3, 8 and so spans of lengths 3, 0 and 5.
  chunk.starts.push_back(chunk.bytes.size());
  // Spans are built only after the last append, because a growing string may move its storage and
  // leave earlier pointers dangling. They hold until chunk.bytes next changes.
  chunk.spans.clear();
  for (size_t i = 0; i + 1 < chunk.starts.size(); ++i)
    chunk.spans.push_back({chunk.bytes.data() + chunk.starts[i], chunk.starts[i + 1] - chunk.starts[i]});
  *end = index;
  return true;
}

// The sum of the texts' bounds; SIZE_MAX when it does not fit.
size_t Capacity(const Direction& direction, kestu_cipher_form form, TextKind kind,
                const std::vector<kestu_cipher_span>& spans) {
  size_t total = 0;
  for (const kestu_cipher_span& span : spans) {
    const size_t bound = direction.bound(form, EncodingOf(kind), span.length);
    // Compares against the room left, since the sum itself would wrap. SIZE_MAX is more than the
    // allocation in RunBatch can give, so the batch ends as out of memory.
    if (bound > SIZE_MAX - total) return SIZE_MAX;
    total += bound;
  }
  return total;
}

}  // namespace

napi_value RunBatch(napi_env env, const Direction& direction, const kestu_cipher_key* key, TextKind kind,
                    kestu_cipher_form form, kestu_cipher_flags flags, napi_value texts) {
  bool isArray = false;
  if (!Succeeded(env, napi_is_array(env, texts, &isArray))) return nullptr;
  if (!isArray) return ThrowTypeError(env, "a batch is an array of texts");
  uint32_t count = 0;
  napi_value results = nullptr;
  if (!Succeeded(env, napi_get_array_length(env, texts, &count)) ||
      !Succeeded(env, napi_create_array_with_length(env, count, &results)))
    return nullptr;

  Chunk chunk;
  std::vector<kestu_cipher_result> outcomes;
  for (uint32_t first = 0, end = 0; first < count; first = end) {
    if (!ReadChunk(env, texts, first, count, kind, chunk, &end)) return nullptr;
    const size_t capacity = Capacity(direction, form, kind, chunk.spans);
    // A capacity of 0 still allocates one byte, so the library gets a pointer to real storage. The
    // nothrow form turns a lack of memory into a JavaScript exception instead of a C++ one.
    std::unique_ptr<char[]> out(new (std::nothrow) char[capacity == 0 ? 1 : capacity]);
    if (!out) return ThrowStatus(env, KESTU_CIPHER_ERROR_OUT_OF_MEMORY);
    outcomes.assign(chunk.spans.size(), kestu_cipher_result{});
    size_t written = 0;
    const kestu_cipher_status status =
        direction.batch(key, form, flags, chunk.spans.data(), chunk.spans.size(), out.get(), capacity,
                        &written, outcomes.data());
    // This status is about the call as a whole; failures of single texts are in outcomes.
    if (status != KESTU_CIPHER_OK) return ThrowStatus(env, status);

    // Releases the handles of this chunk's results at the end of each round. The values live on
    // through results, whose own handle was made outside this scope.
    HandleScope scope(env);
    for (uint32_t i = 0; i < outcomes.size(); ++i) {
      const kestu_cipher_result& outcome = outcomes[i];
      if (outcome.status != KESTU_CIPHER_OK) {
        napi_value text = nullptr;
        // The text is fetched again because ReadChunk's handles are closed; ThrowFailure needs the
        // value to convert the byte offset. The index is the one in the whole array: i = 4 in the
        // second full chunk is 4100.
        if (!Succeeded(env, napi_get_element(env, texts, first + i, &text))) return nullptr;
        return ThrowFailure(env, outcome.status, outcome.detail, {text, nullptr, kind}, first + i);
      }
      napi_value result =
          MakeText(env, kind, {out.get() + outcome.offset, outcome.length}, direction.asciiResult);
      if (!result || !Succeeded(env, napi_set_element(env, results, first + i, result))) return nullptr;
    }
  }
  return results;
}

}  // namespace kestu_node
