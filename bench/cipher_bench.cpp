// Bytes per second of DesEngine, Md5Hex, the Base64 codec and the text
// cipher, each beside its OpenSSL counterpart on the same data, followed by
// a summary of the ratios and of how flat the time per byte stays.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/rate_reporter.h"
#include "cipher/base64.h"
#include "cipher/des_engine.h"
#include "cipher/md5.h"
#include "cipher/text_cipher.h"

namespace {

const std::size_t kSizes[] = {8, 1 << 10, 64 << 10, 1 << 20, 16 << 20};
const std::string kKeyText = "bench key";

// Random bytes without zeros, so that they also make a whole text.
const ByteArray& Data(std::size_t size) {
  // References into a std::map stay valid when other sizes are added, so callers may keep what
  // Data returns. The first request for a size fills its entry; later ones only look it up.
  static std::map<std::size_t, ByteArray> cache;
  ByteArray& data = cache[size];
  if (data.empty()) {
    // Seeding with the size gives the same bytes on every run of the program, and both sides of a
    // comparison read the same cached array.
    std::mt19937 random(static_cast<unsigned>(size));
    std::uniform_int_distribution<int> byte(1, 255);
    data.resize(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(byte(random));
  }
  return data;
}
// The view points into the cached array and so stays valid until the program ends; nothing is
// copied.
std::string_view Text(std::size_t size) {
  const ByteArray& data = Data(size);
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// ----- libcrypto counterparts -----

ByteArray OpenSslDesEncrypt(const ByteArray& data, const std::uint8_t key[8]) {
  DES_cblock keyBlock;
  std::memcpy(keyBlock, key, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  // The padding is 1 to 8 bytes, each holding the count, and is never left out: 1024 bytes get
  // eight more and become 1032, so the decipherer can find a count at the end.
  const std::size_t n = 8 - data.size() % 8;
  ByteArray padded(data);
  padded.insert(padded.end(), n, static_cast<std::uint8_t>(n));
  ByteArray out(padded.size());
  for (std::size_t i = 0; i < padded.size(); i += 8)
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(padded.data() + i),
                    reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_ENCRYPT);
  return out;
}

ByteArray OpenSslDesDecrypt(const ByteArray& data, const std::uint8_t key[8]) {
  DES_cblock keyBlock;
  std::memcpy(keyBlock, key, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  // Bytes after the last whole block are dropped. The Base64 path relies on this:
  // OpenSslBase64Decode may return up to two bytes too many.
  ByteArray out(data.size() / 8 * 8);
  for (std::size_t i = 0; i < out.size(); i += 8)
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(const_cast<std::uint8_t*>(data.data()) + i),
                    reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_DECRYPT);
  // The last byte is read as signed, so 0x80 and above count as negative and leave the data as it
  // is, as 0 does. An empty result is handled first because back() needs an element.
  const int last = out.empty() ? 0 : static_cast<std::int8_t>(out.back());
  // The count is limited to the size so that the subtraction cannot wrap. With 16 bytes ending in
  // 8, 8 remain. The other padding bytes are not compared with the count.
  if (last > 0) out.resize(out.size() - std::min<std::size_t>(static_cast<std::size_t>(last), out.size()));
  return out;
}

std::string OpenSslBase64Encode(const ByteArray& bytes) {
  // Four characters for each group of three bytes begun, plus one for the terminating zero that
  // EVP_EncodeBlock writes. For 8 bytes that is 4 * 3 + 1 = 13; the call returns 12, and the
  // resize removes the extra character.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Expects well-formed Base64. EVP_DecodeBlock returns three bytes for every four characters and
// counts "=" as zero bits, so 8 bytes encoded as 12 characters come back as 9. The result is
// therefore not trimmed to the exact length here.
ByteArray OpenSslBase64Decode(std::string_view text) {
  ByteArray bytes(text.size() / 4 * 3 + 3);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

// The first four digest bytes, written as lowercase hex, give the eight characters that the
// callers use directly as the DES key. The ninth place in the array is for the terminating zero.
std::string OpenSslDerivedKey(std::string_view keyText) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(), digest);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
  return hex;
}

std::string OpenSslEncryptText(std::string_view text, std::string_view keyText) {
  const std::string key = OpenSslDerivedKey(keyText);
  return OpenSslBase64Encode(OpenSslDesEncrypt(ByteArray(text.begin(), text.end()),
                                               reinterpret_cast<const std::uint8_t*>(key.data())));
}

// Undoes OpenSslEncryptText in reverse order. For 16 enciphered bytes the decoder gives 18, and
// OpenSslDesDecrypt cuts them back to 16 before it removes the padding.
std::string OpenSslDecryptText(std::string_view text, std::string_view keyText) {
  const std::string key = OpenSslDerivedKey(keyText);
  const ByteArray plain =
      OpenSslDesDecrypt(OpenSslBase64Decode(text), reinterpret_cast<const std::uint8_t*>(key.data()));
  return AsText(plain);
}

// ----- registration -----

struct Operation {
  const char* name;
  std::function<void(benchmark::State&, std::size_t)> ours, openssl;
};

// Only the loop is timed, so whatever a caller prepares beforehand costs nothing in the figure.
// Without DoNotOptimize the compiler could drop work whose result is unused. The size is that of
// the plain data, so the decoding and deciphering rates also count plain bytes, not the longer
// encoded text.
template <class F>
void Measure(benchmark::State& state, std::size_t size, F&& f) {
  for (auto _ : state) benchmark::DoNotOptimize(f());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// Used by the OpenSSL side alone; the engine beside it gets kKeyText. DES does the same rounds for
// any key, so the two can still be compared.
const std::uint8_t kDesKey[8] = {'b', 'e', 'n', 'c', 'h', ' ', 'k', 'e'};

std::vector<Operation> Operations() {
  return {
      {"DES-ECB encipher",
       [](benchmark::State& s, std::size_t n) {
         // The engine is created once, outside the timed loop, whereas the OpenSSL function sets
         // up its key schedule in each iteration.
         DesEnginePtr engine = DesEngine::Create();
         Measure(s, n, [&] { return engine->Encrypt(Data(n), kKeyText); });
       },
       [](benchmark::State& s, std::size_t n) {
         Measure(s, n, [&] { return OpenSslDesEncrypt(Data(n), kDesKey); });
       }},
      {"MD5", [](benchmark::State& s, std::size_t n) { Measure(s, n, [&] { return Md5Hex(Data(n)); }); },
       [](benchmark::State& s, std::size_t n) {
         // The digest is a local array, so one of its bytes is returned to give DoNotOptimize a
         // value that depends on the hash.
         Measure(s, n, [&] {
           unsigned char digest[MD5_DIGEST_LENGTH];
           MD5(Data(n).data(), n, digest);
           return digest[0];
         });
       }},
      {"Base64 encode",
       [](benchmark::State& s, std::size_t n) { Measure(s, n, [&] { return Base64Encode(Data(n)); }); },
       [](benchmark::State& s, std::size_t n) {
         Measure(s, n, [&] { return OpenSslBase64Encode(Data(n)); });
       }},
      {"Base64 decode",
       [](benchmark::State& s, std::size_t n) {
         const std::string text = Base64Encode(Data(n));
         Measure(s, n, [&] { return Base64Decode(text); });
       },
       [](benchmark::State& s, std::size_t n) {
         // The same encoder prepares the input for both sides, so they decode identical text.
         const std::string text = Base64Encode(Data(n));
         Measure(s, n, [&] { return OpenSslBase64Decode(text); });
       }},
      {"EncryptText",
       [](benchmark::State& s, std::size_t n) {
         Measure(s, n, [&] { return EncryptText(Text(n), kKeyText); });
       },
       [](benchmark::State& s, std::size_t n) {
         Measure(s, n, [&] { return OpenSslEncryptText(Text(n), kKeyText); });
       }},
      {"DecryptText",
       [](benchmark::State& s, std::size_t n) {
         const std::string cipherText = EncryptText(Text(n), kKeyText);
         Measure(s, n, [&] { return DecryptText(cipherText, kKeyText); });
       },
       [](benchmark::State& s, std::size_t n) {
         // Enciphered with EncryptText, not with the OpenSSL function, so that both sides decipher
         // the same input.
         const std::string cipherText = EncryptText(Text(n), kKeyText);
         Measure(s, n, [&] { return OpenSslDecryptText(cipherText, kKeyText); });
       }},
  };
}

// This string is both the registered benchmark name and the key under which PrintSummary looks up
// the rate, for example "MD5/ours/1024". Both uses must go through this function or the rows
// vanish from the summary.
std::string Name(const char* operation, const char* side, std::size_t size) {
  return std::string(operation) + "/" + side + "/" + std::to_string(size);
}

// Units are decimal: 1.5e9 prints as "1.50 GB/s", and anything below 1e6 is shown in kB/s.
std::string Rate(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond >= 1e9)
    std::snprintf(text, sizeof text, "%.2f GB/s", bytesPerSecond / 1e9);
  else if (bytesPerSecond >= 1e6)
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / 1e6);
  else
    std::snprintf(text, sizeof text, "%.1f kB/s", bytesPerSecond / 1e3);
  return text;
}

void PrintSummary(const std::vector<Operation>& operations, const std::map<std::string, double>& rates) {
  std::printf("\n%-18s %10s %14s %14s %12s\n", "operation", "bytes", "ours", "OpenSSL", "ours/OpenSSL");
  for (const Operation& op : operations) {
    double slowest = 0, fastest = 0;  // time per byte, 1 KiB and up
    for (std::size_t size : kSizes) {
      auto ours = rates.find(Name(op.name, "ours", size));
      auto theirs = rates.find(Name(op.name, "OpenSSL", size));
      // A benchmark filter on the command line can leave out either side; a row without both rates
      // is skipped.
      if (ours == rates.end() || theirs == rates.end()) continue;
      std::printf("%-18s %10zu %14s %14s %12.3f\n", op.name, size, Rate(ours->second).c_str(),
                  Rate(theirs->second).c_str(), ours->second / theirs->second);
      // At 8 bytes the fixed cost of a call outweighs the cost per byte and would hide how the
      // time grows.
      if (size >= 1024) {
        const double perByte = 1 / ours->second;
        // Zero stands for "no value yet". Rates of 500 and 400 MB/s are 2.0 and 2.5 ns per byte,
        // which gives 2.5 / 2.0 = 1.25; a perfectly flat operation gives 1.00.
        slowest = slowest == 0 ? perByte : std::max(slowest, perByte);
        fastest = fastest == 0 ? perByte : std::min(fastest, perByte);
      }
    }
    if (fastest > 0)
      std::printf("%-18s time per byte, slowest / fastest from 1 KiB up: %.2f\n", op.name, slowest / fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Operation> operations = Operations();
  for (const Operation& op : operations) {
    for (std::size_t size : kSizes) {
      benchmark::RegisterBenchmark(Name(op.name, "ours", size).c_str(), op.ours, size);
      benchmark::RegisterBenchmark(Name(op.name, "OpenSSL", size).c_str(), op.openssl, size);
    }
  }
  // Initialize removes the flags it knows from argv, so what is left for the next check is an
  // unknown argument and ends the program before anything is timed.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(operations, reporter.bytesPerSecond);
  benchmark::Shutdown();
  return 0;
}
