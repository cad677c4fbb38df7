// Throughput of the server side's fast conversions beside what they replace
// and beside the libraries that do the same work, on 16 MiB of mixed
// Chinese and ASCII lines (and on its cipher-like Base64 forms): MB/s of
// input, each row's ratio to the fast one.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cipher/base64.h"
#include "commands/percent_escape.h"
#include "kestu_cipher/fast_text/base64.h"
#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/fast_text/percent_escape.h"
#include "kestu_cipher/fast_text/utf8.h"
#include "tools/kestu-cipher/charset.h"
#include "tools/kestu-cipher/forms.h"
#include "tools/kestu-cipher/utf8.h"

#if defined(KESTU_BENCH_SIMDJSON)
#include <simdjson.h>
#endif
#if defined(KESTU_BENCH_MODP)
#include <modp_b64.h>
#endif

namespace {

namespace fast = kestu_cipher::fast_text;

constexpr std::size_t kSize = 16 << 20;

// Lines of 0 to 16 words, ASCII and Chinese mixed, the same every run.
const std::string& MixedUtf8() {
  static const std::string text = [] {
    const char* words[] = {"order", "12345", "中文", "测试数据", "user@example.com",
                           "价格",  "x+y/z=", "软件管理", "ok",      "—"};
    std::mt19937 random(2024);
    std::string s;
    while (s.size() < kSize) {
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
    if (companion::Utf8ToGbk(MixedUtf8(), companion::Unmappable::kReject, gbk) != companion::Conversion::kOk)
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
  static const std::string text = Base64Encode(ByteArray(CipherBytes().begin(), CipherBytes().end()));
  return text;
}
const std::string& CipherEscaped() {
  static const std::string text = PercentEscape(CipherBase64());
  return text;
}

struct Side {
  const char* name;
  const std::string& (*input)();
  std::function<std::size_t(const std::string&)> run;  // returns something of the result
};

struct Task {
  const char* name;
  std::vector<Side> sides;  // the fast one first
};

std::string out;  // reused by the calls that write into a caller's string

std::size_t OpenSslEncode(const std::string& bytes) {
  out.resize(fast::Base64Length(bytes.size()) + 1);
  return static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size())));
}
std::size_t OpenSslDecode(const std::string& text) {
  out.resize(text.size() / 4 * 3 + 3);
  return static_cast<std::size_t>(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                  reinterpret_cast<const unsigned char*>(text.data()),
                                                  static_cast<int>(text.size())));
}

std::size_t RuleIsUtf8(const std::string& s) {
  std::string_view text = s;
  while (!text.empty()) {
    const std::size_t length = companion::Utf8CharacterLength(text);
    if (length == 0) return 0;
    text.remove_prefix(length);
  }
  return 1;
}

std::vector<Task> Tasks() {
  using companion::Unmappable;
  return {
      {"GBK -> UTF-8",
       {{"tables", MixedGbk, [](const std::string& s) { return static_cast<std::size_t>(fast::GbkToUtf8(s, out)); }},
        {"iconv (library today)", MixedGbk,
         [](const std::string& s) { return static_cast<std::size_t>(companion::GbkToUtf8(s, out)); }}}},
      {"UTF-8 -> GBK strict",
       {{"tables", MixedUtf8,
         [](const std::string& s) {
           return static_cast<std::size_t>(fast::Utf8ToGbk(s, fast::Unmappable::kReject, out));
         }},
        {"iconv (library today)", MixedUtf8,
         [](const std::string& s) {
           return static_cast<std::size_t>(companion::Utf8ToGbk(s, Unmappable::kReject, out));
         }}}},
      {"UTF-8 -> GBK with ?",
       {{"tables", MixedUtf8,
         [](const std::string& s) {
           return static_cast<std::size_t>(fast::Utf8ToGbk(s, fast::Unmappable::kQuestionMark, out));
         }},
        {"iconv (library today)", MixedUtf8,
         [](const std::string& s) {
           return static_cast<std::size_t>(companion::Utf8ToGbk(s, Unmappable::kQuestionMark, out));
         }}}},
      {"Base64 encode",
       {{"fast_text", CipherBytes,
         [](const std::string& s) {
           fast::Base64Encode(s, out);
           return out.size();
         }},
        {"cipher core", CipherBytes,
         [](const std::string& s) { return Base64Encode(ByteArray(s.begin(), s.end())).size(); }},
        {"OpenSSL EVP_EncodeBlock", CipherBytes, OpenSslEncode},
#if defined(KESTU_BENCH_MODP)
        {"modp_b64_encode", CipherBytes,
         [](const std::string& s) {
           out.resize(modp_b64_encode_len(s.size()));
           return modp_b64_encode(out.data(), s.data(), s.size());
         }},
#endif
       }},
      {"Base64 decode",
       {{"fast_text", CipherBase64,
         [](const std::string& s) {
           fast::Base64Decode(s, out);
           return out.size();
         }},
        {"cipher core", CipherBase64, [](const std::string& s) { return Base64Decode(s).size(); }},
        {"OpenSSL EVP_DecodeBlock", CipherBase64, OpenSslDecode},
#if defined(KESTU_BENCH_MODP)
        {"modp_b64_decode", CipherBase64,
         [](const std::string& s) {
           out.resize(modp_b64_decode_len(s.size()));
           return modp_b64_decode(out.data(), s.data(), s.size());
         }},
#endif
       }},
      {"percent escape",
       {{"fast_text", CipherBase64,
         [](const std::string& s) {
           fast::PercentEscape(s, out);
           return out.size();
         }},
        {"plugin's PercentEscape", CipherBase64, [](const std::string& s) { return PercentEscape(s).size(); }}}},
      {"undo escapes",
       {{"fast_text", CipherEscaped,
         [](const std::string& s) {
           fast::UndoBase64Escapes(s, out);
           return out.size();
         }},
        {"library's UndoBase64Escapes", CipherEscaped,
         [](const std::string& s) { return companion::UndoBase64Escapes(s).size(); }}}},
      {"UTF-8 check",
       {{"fast_text IsUtf8", MixedUtf8, [](const std::string& s) { return static_cast<std::size_t>(fast::IsUtf8(s)); }},
        {"library's rule, a character at a time", MixedUtf8, RuleIsUtf8},
#if defined(KESTU_BENCH_SIMDJSON)
        {"simdjson::validate_utf8", MixedUtf8,
         [](const std::string& s) { return static_cast<std::size_t>(simdjson::validate_utf8(s.data(), s.size())); }},
#endif
       }},
  };
}

std::string Name(const Task& task, const Side& side) { return std::string(task.name) + "/" + side.name; }

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> bytesPerSecond;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end()) bytesPerSecond[run.benchmark_name()] = found->second.value;
    }
  }
};

void PrintSummary(const std::vector<Task>& tasks, const std::map<std::string, double>& rates) {
  std::printf("\n%-20s %-40s %12s %10s\n", "operation (16 MiB)", "implementation", "MB/s", "vs first");
  for (const Task& task : tasks) {
    double first = 0;
    for (const Side& side : task.sides) {
      auto found = rates.find(Name(task, side));
      if (found == rates.end()) continue;
      if (first == 0) first = found->second;
      std::printf("%-20s %-40s %12.1f %10.2f\n", task.name, side.name, found->second / 1e6, found->second / first);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Task> tasks = Tasks();
  for (const Task& task : tasks) {
    for (const Side& side : task.sides) {
      benchmark::RegisterBenchmark(Name(task, side).c_str(), [&side](benchmark::State& state) {
        const std::string& input = side.input();
        for (auto _ : state) benchmark::DoNotOptimize(side.run(input));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(input.size()));
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(tasks, reporter.bytesPerSecond);
  benchmark::Shutdown();
  return 0;
}
