/*
 * Keeps a thread's latest derived keys in a small array ordered by use, so a repeated key text
 * skips the check and derivation. RecentKey hands each lookup to the thread's own array, which
 * therefore needs no lock. A hit moves to the front; a new key replaces the entry at the back.
 */
#include "kestu_cipher/path/key_cache.h"

#include <memory>
#include <string>
#include <utility>

#include "kestu_cipher/path/secure_zero.h"

namespace kestu_cipher::path {

namespace {

struct Entry {
  kestu_cipher_encoding encoding = KESTU_CIPHER_ENCODING_UTF8;
  std::string text;  // the key text as the caller gave it
  std::unique_ptr<Key> key;

  void Wipe() {
    SecureZero(text.data(), text.size());
    text.clear();
    key.reset();  // a key wipes its schedules as it goes
  }
};

// Most recently used first.
class RecentKeys {
 public:
  RecentKeys() = default;
  RecentKeys(const RecentKeys&) = delete;
  RecentKeys& operator=(const RecentKeys&) = delete;
  ~RecentKeys() {
    for (Entry& entry : entries_) entry.Wipe();
  }

  const Key* Find(kestu_cipher_encoding encoding, std::string_view text, Failure& failure) {
    for (int i = 0; i < kRecentKeys; ++i) {
      Entry& entry = entries_[i];
      // An unused entry has a null key, so its empty text never matches an empty key text.
      if (entry.key && entry.encoding == encoding && entry.text == text) {
        MoveToFront(i);
        return entries_[0].key.get();
      }
    }
    // Loaded before the last entry is wiped, so a rejected text evicts nothing.
    auto key = std::make_unique<Key>();
    failure = key->Load(encoding, text);
    if (!failure.Ok()) return nullptr;
    Entry& last = entries_[kRecentKeys - 1];
    last.Wipe();
    last.encoding = encoding;
    last.text.assign(text);
    last.key = std::move(key);
    MoveToFront(kRecentKeys - 1);
    return entries_[0].key.get();
  }

 private:
  // Swapping neighbours keeps the order of the entries passed over: i = 2 turns A B C D into C A B
  // D.
  void MoveToFront(int i) {
    for (; i > 0; --i) std::swap(entries_[i], entries_[i - 1]);
  }

  Entry entries_[kRecentKeys];
};

}  // namespace

const Key* RecentKey(kestu_cipher_encoding encoding, std::string_view keyText, Failure& failure) {
  thread_local RecentKeys recent;
  failure = {};
  return recent.Find(encoding, keyText, failure);
}

}  // namespace kestu_cipher::path
