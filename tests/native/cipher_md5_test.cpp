// Md5Hex: the RFC 1321 test suite and OpenSSL's MD5 on random inputs of
// every length around the block and padding boundaries.
#include <gtest/gtest.h>

#include <string>

#include "cipher/md5.h"
#include "cipher_test_support.h"

namespace {

TEST(Md5Hex, GivesTheRfc1321Suite) {
  struct Case {
    std::string message, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.message), c.digest) << c.message;
}

TEST(Md5Hex, MatchesOpenSslOnRandomInputs) {
  std::mt19937 random(1321);
  // Every length up to three blocks covers each tail and padding case.
  for (std::size_t length = 0; length <= 200; ++length) {
    const ByteArray data = RandomBytes(random, length);
    ASSERT_EQ(Md5Hex(data), OpenSslMd5Hex(data)) << "length " << length;
  }
  for (std::size_t length : {1000u, 4095u, 65536u, 1000003u}) {
    const ByteArray data = RandomBytes(random, length);
    EXPECT_EQ(Md5Hex(data), OpenSslMd5Hex(data)) << "length " << length;
  }
  // Zero bytes count like any other byte.
  EXPECT_EQ(Md5Hex(ByteArray(3, 0)), OpenSslMd5Hex(ByteArray(3, 0)));
}

}  // namespace
