// The bitsliced DES engine alone: MB/s of each code path, enciphering and
// deciphering 1 MiB buffers in place on one thread, beside OpenSSL's
// DES_ecb_encrypt on the same buffer in the same run.
//   bitslice_bench [SECONDS]   time per figure (default 1)
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/bitslice/des_sbox_circuits.h"

namespace {

namespace bitslice = kestu_cipher::bitslice;
using Clock = std::chrono::steady_clock;

// A multiple of 8, so a pass holds a whole number of DES blocks: 1,048,576 / 8 = 131,072. Rate
// credits this many bytes to each call of its callable, so a callable must go over the whole
// buffer once.
constexpr std::size_t kBufferBytes = 1 << 20;
const std::uint8_t kKey[8] = {'b', 'e', 'n', 'c', 'h', ' ', 'k', 'e'};

// Bytes per second of `run` over the buffer: the best of five rounds, each
// repeating it for a fifth of the time given.
double Rate(const std::function<void()>& run, double seconds) {
  double best = 0;
  // Disturbance from other work can only slow a round down, so the fastest one is kept instead of
  // an average.
  for (int round = 0; round < 5; ++round) {
    std::size_t bytes = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    // The body runs at least once, so there is work behind the division below even when the time
    // given is 0. With 1 second a round lasts at least 0.2 s and ends with the pass that crosses
    // that mark.
    do {
      run();
      bytes += kBufferBytes;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds / 5);
    best = std::max(best, static_cast<double>(bytes) / elapsed);
  }
  return best;
}

// The buffer size must be a multiple of 8, or the last step would reach past the end. The input
// block is copied out first because the result overwrites the same eight bytes.
void OpenSslEcb(DES_key_schedule& schedule, std::vector<std::uint8_t>& buffer, int direction) {
  for (std::size_t i = 0; i < buffer.size(); i += 8) {
    DES_cblock block;
    std::memcpy(block, buffer.data() + i, 8);
    DES_ecb_encrypt(&block, reinterpret_cast<DES_cblock*>(buffer.data() + i), &schedule, direction);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0, which leaves one pass per round.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  std::vector<std::uint8_t> buffer(kBufferBytes);
  std::mt19937 random(1);
  for (auto& b : buffer) b = static_cast<std::uint8_t>(random());

  bitslice::KeySchedule schedule;
  // Both engines are keyed from the same eight bytes. The unchecked OpenSSL call takes them
  // without testing parity or weak keys.
  bitslice::ScheduleKey(kKey, schedule);
  DES_cblock key;
  std::memcpy(key, kKey, 8);
  DES_key_schedule openSslSchedule;
  DES_set_key_unchecked(&key, &openSslSchedule);

  int gates = 0;
  for (int g : bitslice::circuits::kGates) gates += g;
  std::printf(
      "DES-ECB on 1 MiB buffers, one thread; %u processors here; best path %s; S-box gates %d (%.1f a box)\n",
      std::thread::hardware_concurrency(), bitslice::PathName(bitslice::BestPath()), gates, gates / 8.0);

  // The figures are taken in the order written. Each pass transforms what the previous one left in
  // the buffer, which changes the contents but not the amount of work.
  const double openSsl[2] = {Rate([&] { OpenSslEcb(openSslSchedule, buffer, DES_ENCRYPT); }, seconds),
                             Rate([&] { OpenSslEcb(openSslSchedule, buffer, DES_DECRYPT); }, seconds)};
  std::printf("%-16s %12s %12s %14s %14s\n", "engine", "encipher", "decipher", "enc/OpenSSL", "dec/OpenSSL");
  for (bitslice::Path path : {bitslice::Path::kAvx2, bitslice::Path::kSse2, bitslice::Path::kWords64}) {
    // An unsupported path is reported and skipped before any of its code is called.
    if (!bitslice::PathSupported(path)) {
      std::printf("%-16s not supported by this processor\n", bitslice::PathName(path));
      continue;
    }
    const std::size_t blocks = buffer.size() / 8;
    const double encipher =
        Rate([&] { bitslice::EncryptBlocks(schedule, buffer.data(), buffer.data(), blocks, path); }, seconds);
    const double decipher =
        Rate([&] { bitslice::DecryptBlocks(schedule, buffer.data(), buffer.data(), blocks, path); }, seconds);
    std::printf("%-16s %7.0f MB/s %7.0f MB/s %13.1fx %13.1fx\n", bitslice::PathName(path), encipher / 1e6,
                decipher / 1e6, encipher / openSsl[0], decipher / openSsl[1]);
  }
  std::printf("%-16s %7.0f MB/s %7.0f MB/s\n", "DES_ecb_encrypt", openSsl[0] / 1e6, openSsl[1] / 1e6);
  return 0;
}
