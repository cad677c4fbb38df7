// A failed allocation anywhere inside the library becomes
// KESTU_CIPHER_ERROR_OUT_OF_MEMORY at the C boundary, instead of ending the
// caller's process. This program replaces operator new so that the n-th
// request of a call fails, for every n until the call needs no more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kestu_cipher/kestu_cipher.h"

namespace {

long requestsUntilFailure = -1;  // negative: every request is served

void* Allocate(std::size_t bytes) {
  if (requestsUntilFailure >= 0 && requestsUntilFailure-- == 0) throw std::bad_alloc();
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

using Call = decltype(&kestu_cipher_encrypt);

constexpr std::size_t kRoom = 64 * 1024;

// The call's result when memory is plentiful.
std::string Result(Call call, kestu_cipher_form form, const std::string& text) {
  std::vector<char> out(kRoom);
  std::size_t length = 0;
  EXPECT_EQ(call(form, KESTU_CIPHER_ENCODING_UTF8, text.data(), text.size(), "\xE5\xAF\x86", 3, out.data(),
                 out.size(), &length),
            KESTU_CIPHER_OK);
  return std::string(out.data(), length);
}

TEST(CompanionCipherMemory, EveryFailedAllocationIsAStatus) {
  // Long enough that its blocks need more room than a call keeps in itself.
  std::string kPlain;
  while (kPlain.size() < 6000) kPlain += "\xE4\xB8\xAD\xE6\x96\x87 text ";  // 中文 text
  const std::string command = Result(kestu_cipher_encrypt, KESTU_CIPHER_FORM_COMMAND, kPlain);
  const std::string raw = Result(kestu_cipher_encrypt, KESTU_CIPHER_FORM_RAW, kPlain);
  struct Case {
    Call call;
    kestu_cipher_form form;
    std::string text, expected;
  } cases[] = {
      {kestu_cipher_encrypt, KESTU_CIPHER_FORM_COMMAND, kPlain, command},
      {kestu_cipher_encrypt, KESTU_CIPHER_FORM_RAW, kPlain, raw},
      {kestu_cipher_decrypt, KESTU_CIPHER_FORM_COMMAND, command, kPlain},
      {kestu_cipher_decrypt, KESTU_CIPHER_FORM_RAW, raw, kPlain},
  };
  for (const Case& c : cases) {
    long failed = 0;
    for (long n = 0;; ++n) {
      std::vector<char> out(kRoom);
      std::size_t length = 99;
      requestsUntilFailure = n;
      kestu_cipher_status status = c.call(c.form, KESTU_CIPHER_ENCODING_UTF8, c.text.data(), c.text.size(),
                                          "\xE5\xAF\x86", 3, out.data(), out.size(), &length);
      bool failureUsed = requestsUntilFailure < 0;
      requestsUntilFailure = -1;
      if (!failureUsed) {
        // The call needed fewer than n + 1 requests: it must have worked.
        EXPECT_EQ(status, KESTU_CIPHER_OK);
        EXPECT_EQ(std::string(out.data(), length), c.expected);
        break;
      }
      EXPECT_EQ(status, KESTU_CIPHER_ERROR_OUT_OF_MEMORY) << "request " << n;
      EXPECT_EQ(length, 0u);
      ++failed;
    }
    EXPECT_GT(failed, 0) << "the call allocates nothing";
  }
}

}  // namespace
