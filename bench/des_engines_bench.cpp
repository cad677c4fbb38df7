// The server side's DES engines per block count: nanoseconds per block of
// the table-driven engine, each bitsliced path (a short last pass padded),
// the engine choice of des_blocks, and (natively) OpenSSL's DES_ecb_encrypt
// one block at a time, side by side in one run; then, per bitsliced path,
// the fewest blocks for which its one padded pass beats the table-driven
// engine (the crossover des_blocks.cpp records), and the cost of a key
// schedule. Built natively and for 32-bit Windows (run under Wine, without
// OpenSSL), whose crossovers differ.
//   des_engines_bench [ROUNDS]   samples per figure, the fastest kept (default 40)
#ifdef KESTU_BENCH_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <memory>
#include <vector>

#include "cipher/des_engine.h"
#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/des_blocks.h"
#include "kestu_cipher/lookup_des/des_lookup.h"

namespace {

namespace bitslice = kestu_cipher::bitslice;
namespace lookup_des = kestu_cipher::lookup_des;
using Clock = std::chrono::steady_clock;

const std::size_t kBlockCounts[] = {1, 2, 4, 8, 14, 30, 64, 128, 256, 1024};
const std::uint8_t kKey[8] = {'b', 'e', 'n', 'c', 'h', ' ', 'k', 'e'};
const bitslice::Path kPaths[] = {bitslice::Path::kWords64, bitslice::Path::kSse2, bitslice::Path::kAvx2};

// One way of running `blocks` blocks in place, in one direction.
using Run = std::function<void(std::uint8_t*, std::size_t)>;

struct Engine {
  std::string name;
  Run encipher, decipher;
};

// Nanoseconds of one call of `run`: repeated for about 0.2 ms a sample.
double Sample(const Run& run, std::uint8_t* buffer, std::size_t blocks) {
  std::size_t calls = 0;
  const Clock::time_point start = Clock::now();
  std::chrono::duration<double, std::nano> elapsed{};
  do {
    for (int i = 0; i < 8; ++i) run(buffer, blocks);
    calls += 8;
    elapsed = Clock::now() - start;
  } while (elapsed.count() < 2e5);
  return elapsed.count() / static_cast<double>(calls);
}

// The fastest of `rounds` samples of each run, the runs taking turns so
// that the machine's other load falls on all of them alike.
std::vector<double> Fastest(const std::vector<Run>& runs, std::size_t blocks, int rounds) {
  std::vector<std::uint8_t> buffer(8 * blocks);
  std::mt19937 random(static_cast<unsigned>(blocks));
  for (auto& b : buffer) b = static_cast<std::uint8_t>(random());
  std::vector<double> best(runs.size(), 1e300);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < runs.size(); ++i)
      best[i] = std::min(best[i], Sample(runs[i], buffer.data(), blocks));
  return best;
}

// Every engine gives the plugin engine's bytes, both ways, before any is timed.
bool AllAgree(const std::vector<Engine>& engines) {
  for (std::size_t blocks : {std::size_t{1}, std::size_t{7}, std::size_t{300}}) {
    std::mt19937 random(3);
    ByteArray data(8 * blocks);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    DesEnginePtr plugin = DesEngine::Create();
    plugin->BuildRoundKeys(ByteArray(kKey, kKey + 8));
    for (const bool decipher : {false, true}) {
      const ByteArray expected = plugin->ProcessBlocks(data, decipher ? 1 : 0);
      for (const Engine& engine : engines) {
        ByteArray out = data;
        (decipher ? engine.decipher : engine.encipher)(out.data(), blocks);
        if (out != expected) {
          std::printf("%s differs from the plugin's engine at %zu blocks\n", engine.name.c_str(), blocks);
          return false;
        }
      }
    }
  }
  return true;
}

#ifdef KESTU_BENCH_OPENSSL
void OpenSslBlocks(DES_key_schedule& schedule, std::uint8_t* buffer, std::size_t blocks, int direction) {
  for (std::size_t i = 0; i < blocks; ++i) {
    DES_cblock block;
    std::memcpy(block, buffer + 8 * i, 8);
    DES_ecb_encrypt(&block, reinterpret_cast<DES_cblock*>(buffer + 8 * i), &schedule, direction);
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;

  lookup_des::KeySchedule lookupSchedule;
  lookup_des::ScheduleKey(kKey, lookupSchedule);
  static kestu_cipher::DesSchedules schedules;
  kestu_cipher::ScheduleDes(kKey, schedules);

  std::vector<Engine> engines;
  engines.push_back(
      {"lookup", [&](std::uint8_t* b, std::size_t n) { lookup_des::EncryptBlocks(lookupSchedule, b, b, n); },
       [&](std::uint8_t* b, std::size_t n) { lookup_des::DecryptBlocks(lookupSchedule, b, b, n); }});
  for (bitslice::Path path : kPaths) {
    if (!bitslice::PathSupported(path)) continue;
    engines.push_back({bitslice::PathName(path),
                       [&, path](std::uint8_t* b, std::size_t n) {
                         bitslice::EncryptBlocks(schedules.Bitsliced(), b, b, n, path);
                       },
                       [&, path](std::uint8_t* b, std::size_t n) {
                         bitslice::DecryptBlocks(schedules.Bitsliced(), b, b, n, path);
                       }});
  }
  engines.push_back(
      {"des_blocks",
       [&](std::uint8_t* b, std::size_t n) { kestu_cipher::EncipherBlocks(schedules, b, b, n); },
       [&](std::uint8_t* b, std::size_t n) { kestu_cipher::DecipherBlocks(schedules, b, b, n); }});
#ifdef KESTU_BENCH_OPENSSL
  const std::size_t chosen = engines.size() - 1;
  DES_cblock key;
  std::memcpy(key, kKey, 8);
  static DES_key_schedule openSslSchedule;
  DES_set_key_unchecked(&key, &openSslSchedule);
  engines.push_back(
      {"DES_ecb_encrypt",
       [&](std::uint8_t* b, std::size_t n) { OpenSslBlocks(openSslSchedule, b, n, DES_ENCRYPT); },
       [&](std::uint8_t* b, std::size_t n) { OpenSslBlocks(openSslSchedule, b, n, DES_DECRYPT); }});
  const std::size_t openSsl = engines.size() - 1;
#endif
  if (!AllAgree(engines)) return 1;

  std::printf("DES-ECB, one thread, %zu-bit build, ns per block (fastest of %d samples); processor: %s\n",
              8 * sizeof(void*), rounds, kestu_cipher::processor::Name(kestu_cipher::processor::Widest()));
  for (const bool decipher : {false, true}) {
    std::printf("\n%s\n%7s", decipher ? "decipher" : "encipher", "blocks");
    for (const Engine& engine : engines) std::printf(" %15s", engine.name.c_str());
#ifdef KESTU_BENCH_OPENSSL
    std::printf(" %14s %14s", "lookup/OpenSSL", "chosen/OpenSSL");
#endif
    std::printf("\n");
    std::vector<Run> runs;
    for (const Engine& engine : engines) runs.push_back(decipher ? engine.decipher : engine.encipher);
    for (std::size_t blocks : kBlockCounts) {
      const std::vector<double> ns = Fastest(runs, blocks, rounds);
      std::printf("%7zu", blocks);
      for (double call : ns) std::printf(" %15.1f", call / static_cast<double>(blocks));
#ifdef KESTU_BENCH_OPENSSL
      std::printf(" %14.2f %14.2f", ns[0] / ns[openSsl], ns[chosen] / ns[openSsl]);
#endif
      std::printf("\n");
    }
  }

  // The crossover of each path: the fewest blocks for which one padded pass
  // is faster than the table-driven engine (both times grow with the count,
  // so a bisection finds it).
  std::printf(
      "\ncrossover (encipher): the fewest blocks for which one padded pass beats the lookup engine\n");
  for (bitslice::Path path : kPaths) {
    if (!bitslice::PathSupported(path)) continue;
    const Run pass = [&](std::uint8_t* b, std::size_t n) {
      bitslice::EncryptBlocks(schedules.Bitsliced(), b, b, n, path);
    };
    const auto passWins = [&](std::size_t blocks) {
      const std::vector<double> ns = Fastest({engines[0].encipher, pass}, blocks, rounds);
      return ns[1] < ns[0];
    };
    std::size_t low = 1, high = bitslice::BlocksPerPass(path);
    if (!passWins(high)) {
      const std::vector<double> at = Fastest({engines[0].encipher, pass}, high, rounds);
      std::printf(
          "%-8s none: the lookup engine is faster even at a full pass (%zu blocks: lookup %.0f ns, pass %.0f "
          "ns)\n",
          bitslice::PathName(path), high, at[0], at[1]);
      continue;
    }
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (passWins(middle))
        high = middle;
      else
        low = middle + 1;
    }
    const std::vector<double> at = Fastest({engines[0].encipher, pass}, low, rounds);
    std::printf("%-8s %4zu blocks (there: lookup %.0f ns, one pass %.0f ns)\n", bitslice::PathName(path), low,
                at[0], at[1]);
  }

  // A key schedule of each engine (and OpenSSL's), 64 keys a run.
  std::vector<std::uint8_t> keys(8 * 64);
  std::mt19937 random(9);
  for (auto& b : keys) b = static_cast<std::uint8_t>(random());
  std::vector<Run> schedulers = {[&](std::uint8_t*, std::size_t) {
                                   for (std::size_t k = 0; k < 64; ++k)
                                     lookup_des::ScheduleKey(keys.data() + 8 * k, lookupSchedule);
                                 },
                                 [&](std::uint8_t*, std::size_t) {
                                   // Both engines': the bitsliced layout is made at its first use.
                                   for (std::size_t k = 0; k < 64; ++k) {
                                     auto fresh = std::make_unique<kestu_cipher::DesSchedules>();
                                     kestu_cipher::ScheduleDes(keys.data() + 8 * k, *fresh);
                                     fresh->Bitsliced();
                                   }
                                 }};
#ifdef KESTU_BENCH_OPENSSL
  schedulers.push_back([&](std::uint8_t*, std::size_t) {
    for (std::size_t k = 0; k < 64; ++k) {
      std::memcpy(key, keys.data() + 8 * k, 8);
      DES_set_key_unchecked(&key, &openSslSchedule);
    }
  });
#endif
  const std::vector<double> perKey = Fastest(schedulers, 1, rounds);
  std::printf(
      "\nkey schedule, ns per key: lookup %.0f, both engines (ScheduleDes and the bitsliced layout) %.0f",
      perKey[0] / 64, perKey[1] / 64);
#ifdef KESTU_BENCH_OPENSSL
  std::printf(", DES_set_key_unchecked %.0f", perKey[2] / 64);
#endif
  std::printf("\n");
  return 0;
}
