// Throughput of the server side's fast conversions beside what they replace
// and beside the libraries that do the same work (OpenSSL; modp_b64 where
// installed), on 16 MiB of mixed Chinese and ASCII lines and on cipher-like
// bytes and their Base64: MB/s of input, whole and a line at a time, each
// row's ratio to the first.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/rate_reporter.h"
#include "cipher/base64.h"
#include "commands/percent_escape.h"
#include "kestu_cipher/fast_text/base64.h"
#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/fast_text/percent_escape.h"
#include "kestu_cipher/text/utf8.h"
#include "kestu_cipher/charset.h"
#include "kestu_cipher/forms.h"
#include "kestu_cipher/utf8.h"

#if defined(KESTU_BENCH_MODP)
#include <modp_b64.h>
#endif
#if defined(KESTU_BENCH_SIMDJSON)
#include <simdjson.h>
#endif

namespace {

namespace fast = kestu_cipher::fast_text;

// 16 << 20 is 16,777,216 bytes. CipherBytes() has exactly this size, while MixedUtf8() stops at
// the first line end at or past it and so may be a little longer.
constexpr std::size_t kSize = 16 << 20;

// Lines of 0 to 16 words, ASCII and Chinese mixed, the same every run.
const std::string& MixedUtf8() {
  static const std::string text = [] {
    const char* words[] = {"order", "12345",  "中文",     "测试数据", "user@example.com",
                           "价格",  "x+y/z=", "软件管理", "ok",       "—"};
    // The standard fixes mt19937's sequence for a seed, and the picks below are plain remainders,
    // so the text does not depend on the standard library, as it could with a distribution class.
    std::mt19937 random(2024);
    std::string s;
    while (s.size() < kSize) {
      // A remainder of 17 gives 0 to 16 words. A count of 0 leaves an empty line, so the
      // line-by-line runs also pass empty input to the converters.
      const int count = static_cast<int>(random() % 17);
      for (int i = 0; i < count; ++i) {
        if (i > 0) s += ' ';
        s += words[random() % std::size(words)];
      }
      s += '\n';
    }
    return s;
  }();
  return text;
}

const std::string& MixedGbk() {
  static const std::string text = [] {
    std::string gbk;
    // kReject makes a word without a GBK form stop the program here, so the GBK input cannot
    // differ silently from the UTF-8 one. A word added to the list above must therefore exist in
    // GBK.
    if (kestu_cipher::Utf8ToGbk(MixedUtf8(), kestu_cipher::Unmappable::kReject, gbk) != ::Conversion::kOk)
      std::abort();
    return gbk;
  }();
  return text;
}

// Random bytes, as DES output looks, and their Base64 forms.
const std::string& CipherBytes() {
  static const std::string bytes = [] {
    std::mt19937 random(46);
    std::string s(kSize, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
  }();
  return bytes;
}
const std::string& CipherBase64() {
  // Encoded with the cipher core's function rather than fast_text's, so the decode input does not
  // come from the code being measured.
  static const std::string text = Base64Encode(ByteArray(CipherBytes().begin(), CipherBytes().end()));
  return text;
}
const std::string& CipherEscaped() {
  static const std::string text = PercentEscape(CipherBase64());
  return text;
}

// One kind of input, whole and cut into the lines a line-by-line run
// converts one at a time.
struct Input {
  std::string whole;
  std::vector<std::string> lines;
};

// Cuts at each line break and drops it. Empty lines are kept, but a final break adds no extra
// entry: "a\n\nb\n" gives "a", "" and "b", since `at` then equals the size and the loop ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

const Input& Gbk() {
  // Searching GBK for a '\n' byte is sound because the second byte of a two-byte character starts
  // at 0x40, so a break is never half of a character.
  static const Input input{MixedGbk(), Lines(MixedGbk())};
  return input;
}
const Input& Utf8() {
  static const Input input{MixedUtf8(), Lines(MixedUtf8())};
  return input;
}
// What the command form enciphers for each line (its UTF-8 behind a
// byte-order mark, padded to whole DES blocks): random bytes of that length.
const Input& Cipher() {
  static const Input input = [] {
    Input cipher{CipherBytes(), {}};
    std::size_t at = 0;
    for (const std::string& line : Utf8().lines) {
      // Three bytes of mark plus 1 to 8 of padding, so a full block is added when the sum is
      // already a multiple of 8. A line of 4 bytes gives 7 / 8 * 8 + 8 = 8; one of 5 gives 8 / 8 *
      // 8 + 8 = 16; an empty one gives 8.
      const std::size_t length = (line.size() + 3) / 8 * 8 + 8;
      // The lengths add up to more than the random bytes hold, since each line grows by at least 4
      // bytes. The remainder brings the start back to the front, where substr would otherwise
      // throw for a position past the end.
      cipher.lines.push_back(CipherBytes().substr(at % (kSize - 256), length));
      at += length;
    }
    return cipher;
  }();
  return input;
}
// Each line is encoded by itself, because a separately enciphered line has its own padding: 8
// bytes become 12 characters ending in one '='. Slices of the whole text would lack that.
const Input& Base64Text() {
  static const Input input = [] {
    Input text{CipherBase64(), {}};
    for (const std::string& line : Cipher().lines)
      text.lines.push_back(Base64Encode(ByteArray(line.begin(), line.end())));
    return text;
  }();
  return input;
}
const Input& Escaped() {
  static const Input input = [] {
    Input text{CipherEscaped(), {}};
    for (const std::string& line : Base64Text().lines) text.lines.push_back(PercentEscape(line));
    return text;
  }();
  return input;
}

// One implementation of a task. The value `run` returns only keeps the work from being optimized
// away; it may be a size, a flag or a conversion status, so it is not comparable between sides.
struct Side {
  const char* name;
  std::function<std::size_t(std::string_view)> run;  // returns something of the result
};

// `input` is a function rather than a reference so that listing the tasks builds no text: the 16
// MiB inputs are made when a benchmark that needs them first runs.
struct Task {
  const char* name;
  const Input& (*input)();
  std::vector<Side> sides;  // the fast one first
};

// Resizing a string does not give its capacity back, so the sides that resize this one stop paying
// for allocation once it has grown. Sides that return a new string or byte array pay for theirs in
// each call. Sharing it relies on the benchmarks running on one thread.
std::string out;  // reused by the calls that write into a caller's string

std::size_t OpenSslEncode(std::string_view bytes) {
  // EVP_EncodeBlock ends its output with a NUL that its return value does not count, hence the
  // extra byte.
  out.resize(fast::Base64Length(bytes.size()) + 1);
  return static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size())));
}
std::size_t OpenSslDecode(std::string_view text) {
  // EVP_DecodeBlock writes three bytes for every four characters and counts those that '=' stands
  // for: 12 characters holding 8 bytes return 9. The result is thus not the exact decoded length.
  out.resize(text.size() / 4 * 3 + 3);
  return static_cast<std::size_t>(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                  reinterpret_cast<const unsigned char*>(text.data()),
                                                  static_cast<int>(text.size())));
}

// Checks by stepping over one character at a time. A length of 0 marks an invalid sequence, and
// returning on it also keeps the loop from standing still. Empty text counts as valid.
std::size_t RuleIsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = kestu_cipher::Utf8CharacterLength(text);
    if (length == 0) return 0;
    text.remove_prefix(length);
  }
  return 1;
}

std::vector<Task> Tasks() {
  using kestu_cipher::Unmappable;
  // The order of the sides matters: PrintSummary divides by the first one that has a rate. Task
  // and side names together form the key of a result, so a side's name must be unique within its
  // task.
  return {
      {"GBK -> UTF-8",
       Gbk,
       {{"tables", [](std::string_view s) { return static_cast<std::size_t>(fast::GbkToUtf8(s, out)); }},
        {"iconv (library today)",
         [](std::string_view s) { return static_cast<std::size_t>(kestu_cipher::GbkToUtf8(s, out)); }}}},
      {"UTF-8 -> GBK strict",
       Utf8,
       {{"tables",
         [](std::string_view s) {
           return static_cast<std::size_t>(fast::Utf8ToGbk(s, fast::Unmappable::kReject, out));
         }},
        {"iconv (library today)",
         [](std::string_view s) {
           return static_cast<std::size_t>(kestu_cipher::Utf8ToGbk(s, Unmappable::kReject, out));
         }}}},
      {"UTF-8 -> GBK with ?",
       Utf8,
       {{"tables",
         [](std::string_view s) {
           // MixedGbk() requires a GBK form for every word of this text, so no question mark is
           // substituted here; the row shows what the mode costs on convertible text.
           return static_cast<std::size_t>(fast::Utf8ToGbk(s, fast::Unmappable::kQuestionMark, out));
         }},
        {"iconv (library today)",
         [](std::string_view s) {
           return static_cast<std::size_t>(kestu_cipher::Utf8ToGbk(s, Unmappable::kQuestionMark, out));
         }}}},
      {"Base64 encode",
       Cipher,
       {
           {"fast_text",
            [](std::string_view s) {
              fast::Base64Encode(s, out);
              return out.size();
            }},
           {"fast_text, tables only",
            [](std::string_view s) {
              // The path is a setting that outlasts the call, so it is set back below; otherwise
              // later fast_text benchmarks would run on the tables too. Both switches fall inside
              // the timed call, once per line in the line-by-line run.
              fast::UseBase64Path(fast::Base64Path::kTables);
              fast::Base64Encode(s, out);
              fast::UseBase64Path(fast::Base64Path::kAvx2);
              return out.size();
            }},
           {"cipher core",
            [](std::string_view s) { return Base64Encode(ByteArray(s.begin(), s.end())).size(); }},
           {"OpenSSL EVP_EncodeBlock", OpenSslEncode},
#if defined(KESTU_BENCH_MODP)
           {"modp_b64_encode",
            [](std::string_view s) {
              out.resize(modp_b64_encode_len(s.size()));
              return modp_b64_encode(out.data(), s.data(), s.size());
            }},
#endif
       }},
      {"Base64 decode",
       Base64Text,
       {
           {"fast_text",
            [](std::string_view s) {
              fast::Base64Decode(s, out);
              return out.size();
            }},
           {"fast_text, tables only",
            [](std::string_view s) {
              fast::UseBase64Path(fast::Base64Path::kTables);
              fast::Base64Decode(s, out);
              fast::UseBase64Path(fast::Base64Path::kAvx2);
              return out.size();
            }},
           {"cipher core", [](std::string_view s) { return Base64Decode(s).size(); }},
           {"OpenSSL EVP_DecodeBlock", OpenSslDecode},
#if defined(KESTU_BENCH_MODP)
           {"modp_b64_decode",
            [](std::string_view s) {
              out.resize(modp_b64_decode_len(s.size()));
              return modp_b64_decode(out.data(), s.data(), s.size());
            }},
#endif
       }},
      {"percent escape",
       Base64Text,
       {{"fast_text",
         [](std::string_view s) {
           fast::PercentEscape(s, out);
           return out.size();
         }},
        {"plugin's PercentEscape", [](std::string_view s) { return PercentEscape(s).size(); }}}},
      {"undo escapes",
       Escaped,
       {{"fast_text",
         [](std::string_view s) {
           fast::UndoBase64Escapes(s, out);
           return out.size();
         }},
        {"library's UndoBase64Escapes",
         [](std::string_view s) { return kestu_cipher::UndoBase64Escapes(s).size(); }}}},
      {"UTF-8 check",
       Utf8,
       {
           {"fast_text IsUtf8", [](std::string_view s) { return static_cast<std::size_t>(fast::IsUtf8(s)); }},
#if defined(KESTU_BENCH_SIMDJSON)
           {"simdjson validate_utf8",
            [](std::string_view s) {
              return static_cast<std::size_t>(simdjson::validate_utf8(s.data(), s.size()));
            }},
#endif
           {"library's rule, a character at a time", RuleIsUtf8},
       }},
  };
}

// Registration and PrintSummary both build the name here, because it is the key under which a rate
// is found again.
std::string Name(const Task& task, const Side& side, bool lines) {
  return std::string(task.name) + "/" + side.name + (lines ? "/lines" : "/whole");
}

void PrintSummary(const std::vector<Task>& tasks, const std::map<std::string, double>& rates) {
  std::printf(
      "\nMB/s of input; whole: 16 MiB in one call; lines: the same cut at its line breaks, a call a line\n");
  std::printf("%-20s %-40s %10s %8s %10s %8s\n", "operation", "implementation", "whole", "vs 1st", "lines",
              "vs 1st");
  for (const Task& task : tasks) {
    // The base of each ratio column stays 0 until a side with a rate turns up. If a filter left
    // out the first side and the others ran at 800 and 400 MB/s, the ratios would read 0, 1.00 and
    // 0.50.
    double first[2] = {0, 0};
    for (const Side& side : task.sides) {
      double rate[2];
      for (int lines = 0; lines < 2; ++lines) {
        auto found = rates.find(Name(task, side, lines == 1));
        rate[lines] = found == rates.end() ? 0 : found->second;
        if (first[lines] == 0) first[lines] = rate[lines];
      }
      std::printf("%-20s %-40s %10.1f %8.2f %10.1f %8.2f\n", task.name, side.name, rate[0] / 1e6,
                  first[0] > 0 ? rate[0] / first[0] : 0, rate[1] / 1e6,
                  first[1] > 0 ? rate[1] / first[1] : 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Task> tasks = Tasks();
  for (const Task& task : tasks) {
    for (const Side& side : task.sides) {
      for (bool lines : {false, true}) {
        // The task and side are captured by reference and used only when the benchmarks run, so
        // `tasks` must stay alive and unchanged until then. `lines` is a loop variable and has to
        // be copied.
        benchmark::RegisterBenchmark(Name(task, side, lines).c_str(), [&task, &side,
                                                                       lines](benchmark::State& state) {
          // Fetched before the timed loop, so building the input on first use is not measured. The
          // library may call this function several times to settle the iteration count, and the
          // static inputs are then reused.
          const Input& input = task.input();
          std::size_t bytes = 0;
          for (auto _ : state) {
            if (lines) {
              // One iteration is a pass over all the lines, so its bytes are the sum of the line
              // lengths, without the breaks.
              for (const std::string& line : input.lines) benchmark::DoNotOptimize(side.run(line));
            } else {
              benchmark::DoNotOptimize(side.run(input.whole));
            }
          }
          if (lines) {
            for (const std::string& line : input.lines) bytes += line.size();
          } else {
            bytes = input.whole.size();
          }
          // The product needs 64 bits: 256 iterations over 16 MiB already make 2^32 bytes.
          state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                  static_cast<std::int64_t>(bytes));
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
  // Initialize takes the benchmark library's own flags out of argv, so whatever is left after it
  // is reported as unrecognized and ends the program.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(tasks, reporter.bytesPerSecond);
  benchmark::Shutdown();
  return 0;
}
