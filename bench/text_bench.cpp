// The server side's text conversions (kestu_cipher/text/) beside the code
// that does the same work elsewhere, in the same run: Base64 beside
// OpenSSL's EVP_EncodeBlock/EVP_DecodeBlock and modp_b64 (where installed),
// each Base64 kernel forced in turn; the escapes beside the plugin's
// PercentEscape and the tests' own unescaping; the UTF-8 check beside
// simdjson's validator (where installed) and a character-at-a-time loop;
// GBK <-> UTF-8 beside glibc's iconv("CP936").
//
// Each on a whole text of about 1 MiB (MB/s of input) and on 64 short texts
// of 16 to 70 bytes of the server's kind, ASCII and Chinese mixed, one call
// each in turn (ns per call), since a server converts one script's text at
// a time. Before any timing every contender must give the module's result
// on every input, so that no figure is for a wrong result.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/rate_reporter.h"
#include "commands/percent_escape.h"
#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/base64.h"
#include "kestu_cipher/text/cp936.h"
#include "kestu_cipher/text/escapes.h"
#include "kestu_cipher/text/utf8.h"
#include "tests/support/escaped_base64.h"

#if defined(KESTU_BENCH_MODP)
#include <modp_b64.h>
#endif
#if defined(KESTU_BENCH_SIMDJSON)
#include <simdjson.h>
#endif

namespace {

namespace cp936 = kestu_cipher::cp936;
namespace processor = kestu_cipher::processor;
namespace text = kestu_cipher::text;
using processor::InstructionSet;

// ----- the inputs -----

constexpr std::size_t kWholeSize = 1 << 20;
constexpr std::size_t kShortCount = 64;  // a power of two: the next text is a mask away
constexpr std::size_t kShortMin = 16, kShortMax = 70;

struct Inputs {
  std::string whole;
  std::vector<std::string> shorts;  // kShortCount of them
};

// A text of the server's kind: "name:value;" fields, ASCII and Chinese,
// between kShortMin and kShortMax bytes of UTF-8.
std::string ServerText(std::mt19937& random) {
  static const char* const kNames[] = {"用户", "卡号", "机器码", "到期", "价格", "版本", "状态", "id"};
  static const char* const kValues[] = {"张三丰", "ABCD-1234", "BFEBFBFF000906EA", "2025-12-31",
                                        "€128",   "v2.0.1",    "已授权",           "通过校验",
                                        "42",     "ok",        "软件管理系统",     "x+y/z=1"};
  const std::size_t target = kShortMin + random() % (kShortMax - kShortMin + 1);
  std::string s;
  while (s.size() < target) {
    std::string field = std::string(kNames[random() % std::size(kNames)]) + ":" +
                        kValues[random() % std::size(kValues)] + ";";
    if (s.size() + field.size() > kShortMax) {
      if (s.size() >= kShortMin) break;
      continue;
    }
    s += field;
  }
  return s;
}

const Inputs& Utf8() {
  static const Inputs inputs = [] {
    std::mt19937 random(2024);
    Inputs in;
    for (std::size_t i = 0; i < kShortCount; ++i) in.shorts.push_back(ServerText(random));
    while (in.whole.size() < kWholeSize) in.whole += ServerText(random) + "\n";
    return in;
  }();
  return inputs;
}

// Each input of `from` made into another by `make`, which must not fail.
Inputs Derived(const Inputs& from, std::string (*make)(const std::string&)) {
  Inputs in{make(from.whole), {}};
  for (const std::string& s : from.shorts) in.shorts.push_back(make(s));
  return in;
}

void Fail(const char* what) {
  std::fprintf(stderr, "text_bench: %s\n", what);
  std::exit(1);
}

const Inputs& Gbk() {
  static const Inputs inputs = Derived(Utf8(), [](const std::string& utf8) {
    std::string gbk(cp936::Utf8ToGbkRoom(utf8.size()), '\0');
    const cp936::Result result = cp936::Utf8ToGbk(utf8, gbk.data());
    if (!result.ok()) Fail("an input text does not convert to GBK");
    gbk.resize(result.length);
    return gbk;
  });
  return inputs;
}

// What a decryption of the command form gives: the byte-order mark, then
// the UTF-8 text.
const Inputs& Deciphered() {
  static const Inputs inputs = Derived(Utf8(), [](const std::string& utf8) { return "\xEF\xBB\xBF" + utf8; });
  return inputs;
}

// Random bytes, as DES output looks: as many as the command form enciphers
// for each text (the mark and the UTF-8, padded to whole blocks).
const Inputs& Cipher() {
  static const Inputs inputs = Derived(Utf8(), [](const std::string& utf8) {
    static std::mt19937 random(46);
    std::string bytes((utf8.size() + 3) / 8 * 8 + 8, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  });
  return inputs;
}

const Inputs& Base64() {
  static const Inputs inputs = Derived(Cipher(), [](const std::string& bytes) {
    std::string base64(text::Base64Length(bytes.size()), '\0');
    text::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), bytes.size(),
                       base64.data());
    return base64;
  });
  return inputs;
}

// The Base64 as Encryption delivers it: "+", "/" and "=" escaped.
const Inputs& Escaped() {
  static const Inputs inputs = Derived(Base64(), [](const std::string& base64) {
    std::string escaped(3 * base64.size() + text::kEscapeSlack, '\0');
    escaped.resize(text::EscapeBase64(base64, escaped.data()));
    return escaped;
  });
  return inputs;
}

// ----- the contenders -----

// What a run gives for an input it refuses (or for "not valid", from a check).
constexpr std::size_t kRefused = static_cast<std::size_t>(-1);

// One contender writes its result into `out` (room enough) and returns its
// length, or kRefused; a check writes nothing and returns 0 for a valid text.
using Run = std::size_t (*)(std::string_view in, char* out);

struct Contender {
  std::string name;
  Run run;
  // The widest instruction set the library's kernels may use while it runs.
  InstructionSet kernel = InstructionSet::kAvx2;
};

struct Task {
  const char* name;
  const Inputs& (*inputs)();
  std::vector<Contender> contenders;      // the module's first; the others must agree with it
  std::vector<std::string_view> refused;  // inputs every contender must refuse
};

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* Bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }

// One iconv conversion descriptor, opened once as a server would keep it.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no CP936 <-> UTF-8 conversion");
  }
  ~Iconv() { iconv_close(descriptor_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The conversion of `in`; with `replacing`, each byte refused is written
  // as "?" and skipped, else the input is refused.
  std::size_t Convert(std::string_view in, char* out, bool replacing) {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);  // the initial state
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char* to = out;
    std::size_t room = 3 * in.size();  // no result here is longer
    while (iconv(descriptor_, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) {
      if (!replacing || (errno != EILSEQ && errno != EINVAL)) return kRefused;
      *to++ = '?';
      --room;
      ++from;
      --left;
    }
    return static_cast<std::size_t>(to - out);
  }

 private:
  iconv_t descriptor_;
};

Iconv& IconvToGbk() {
  static Iconv converter("CP936", "UTF-8");
  return converter;
}
Iconv& IconvToUtf8() {
  static Iconv converter("UTF-8", "CP936");
  return converter;
}

std::size_t Length(const cp936::Result& result) { return result.ok() ? result.length : kRefused; }

// The module's kernels of Base64, the widest first: AVX2 only where the
// processor has it.
std::vector<Contender> Base64Kernels(const char* name, Run run) {
  std::vector<Contender> kernels;
  if (processor::Has(InstructionSet::kAvx2))
    kernels.push_back({std::string(name) + ", AVX2", run, InstructionSet::kAvx2});
  kernels.push_back({std::string(name) + ", tables", run, InstructionSet::kSse2});
  return kernels;
}

std::vector<Task> Tasks() {
  std::vector<Task> tasks;

  tasks.push_back({"Base64 encode",
                   Cipher,
                   Base64Kernels("text::EncodeBase64",
                                 [](std::string_view in, char* out) {
                                   return text::EncodeBase64(Bytes(in), in.size(), in.size(), out);
                                 }),
                   {}});
  tasks.back().contenders.push_back(
      {"OpenSSL EVP_EncodeBlock", [](std::string_view in, char* out) {
         return static_cast<std::size_t>(EVP_EncodeBlock(Bytes(out), Bytes(in), static_cast<int>(in.size())));
       }});
#if defined(KESTU_BENCH_MODP)
  tasks.back().contenders.push_back({"modp_b64_encode", [](std::string_view in, char* out) {
                                       return modp_b64_encode(out, in.data(), in.size());
                                     }});
#endif

  tasks.push_back({"Base64 decode",
                   Base64,
                   Base64Kernels("text::DecodeCanonicalBase64",
                                 [](std::string_view in, char* out) {
                                   const std::size_t n = text::DecodeCanonicalBase64(in, Bytes(out));
                                   return n == text::kNotCanonical ? kRefused : n;
                                 }),
                   {}});
  tasks.back().contenders.push_back({"OpenSSL EVP_DecodeBlock", [](std::string_view in, char* out) {
                                       const int n = EVP_DecodeBlock(Bytes(out), Bytes(in),
                                                                     static_cast<int>(in.size()));
                                       if (n < 0) return kRefused;
                                       // It counts the bytes of the padding too.
                                       std::size_t pads = 0;
                                       while (pads < 2 && pads < in.size() && in[in.size() - 1 - pads] == '=')
                                         ++pads;
                                       return static_cast<std::size_t>(n) - pads;
                                     }});
#if defined(KESTU_BENCH_MODP)
  tasks.back().contenders.push_back({"modp_b64_decode", [](std::string_view in, char* out) {
                                       return modp_b64_decode(out, in.data(), in.size());
                                     }});
#endif

  tasks.push_back(
      {"escape Base64",
       Base64,
       {{"text::EscapeBase64", [](std::string_view in, char* out) { return text::EscapeBase64(in, out); }},
        // The plugin's escape returns a new string; the copy lands where the
        // module writes.
        {"plugin's PercentEscape",
         [](std::string_view in, char* out) {
           const TextValue escaped = PercentEscape(in);
           std::memcpy(out, escaped.data(), escaped.size());
           return escaped.size();
         }}},
       {}});

  tasks.push_back({"unescape Base64",
                   Escaped,
                   {{"text::UnescapeBase64",
                     [](std::string_view in, char* out) { return text::UnescapeBase64(in, out); }},
                    {"tests' UnescapeEitherCase",
                     [](std::string_view in, char* out) {
                       const std::string plain = escaped_base64::UnescapeEitherCase(in);
                       std::memcpy(out, plain.data(), plain.size());
                       return plain.size();
                     }}},
                   {}});

  tasks.push_back({"UTF-8 check",
                   Utf8,
                   {{"text::IsUtf8",
                     [](std::string_view in, char*) { return text::IsUtf8(in) ? std::size_t{0} : kRefused; }},
#if defined(KESTU_BENCH_SIMDJSON)
                    {"simdjson::validate_utf8",
                     [](std::string_view in, char*) {
                       return simdjson::validate_utf8(in.data(), in.size()) ? std::size_t{0} : kRefused;
                     }},
#endif
                    {"text::DecodeUtf8, a character at a time",
                     [](std::string_view in, char*) {
                       char32_t codePoint;
                       for (std::size_t at = 0; at < in.size();) {
                         const std::size_t length =
                             text::DecodeUtf8(Bytes(in) + at, in.size() - at, codePoint);
                         if (length == 0) return kRefused;
                         at += length;
                       }
                       return std::size_t{0};
                     }}},
                   // Overlong, a surrogate, above U+10FFFF, cut short, a byte no text holds.
                   {"\xC0\x80", "a\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE4\xB8", "\xFF"}});

  tasks.push_back({"GBK -> UTF-8",
                   Gbk,
                   {{"cp936::GbkToUtf8",
                     [](std::string_view in, char* out) { return Length(cp936::GbkToUtf8(in, out)); }},
                    {"iconv CP936 -> UTF-8",
                     [](std::string_view in, char* out) { return IconvToUtf8().Convert(in, out, false); }}},
                   // A lead byte last, a lead byte before no trail byte, FF.
                   {"ab\xD6", "\xD6\x7F", "\xFF"}});

  tasks.push_back({"UTF-8 -> GBK",
                   Utf8,
                   {{"cp936::Utf8ToGbk",
                     [](std::string_view in, char* out) { return Length(cp936::Utf8ToGbk(in, out)); }},
                    {"iconv UTF-8 -> CP936",
                     [](std::string_view in, char* out) { return IconvToGbk().Convert(in, out, false); }}},
                   // Not UTF-8; a character GBK lacks (U+1F600).
                   {"\xC0\x80", "中\xE4\xB8", "\xF0\x9F\x98\x80"}});

  // The deciphered bytes to GBK as the plugin reads them. iconv does the
  // same work for texts whose characters GBK holds (the inputs here): the
  // mark dropped, the text up to a zero byte, "?" where it cannot convert.
  tasks.push_back({"lenient UTF-8 -> GBK",
                   Deciphered,
                   {{"cp936::LenientUtf8ToGbk",
                     [](std::string_view in, char* out) { return cp936::LenientUtf8ToGbk(in, out); }},
                    {"iconv UTF-8 -> CP936, \"?\"",
                     [](std::string_view in, char* out) {
                       in = in.substr(0, in.find('\0'));
                       if (in.starts_with("\xEF\xBB\xBF")) in.remove_prefix(3);
                       return IconvToGbk().Convert(in, out, true);
                     }}},
                   {}});
  return tasks;
}

// ----- checks and runs -----

std::vector<char> output;  // every run writes here: room for the largest result

std::size_t RunWith(const Contender& contender, std::string_view in) {
  processor::Limit(contender.kernel);
  const std::size_t result = contender.run(in, output.data());
  processor::Limit(InstructionSet::kAvx2);
  return result;
}

// The result of one run: its bytes, or "refused". The output is filled
// first, so that a run that writes less than it says is seen.
std::string ResultOf(const Contender& contender, std::string_view in) {
  std::memset(output.data(), '#', std::min(output.size(), 3 * in.size() + 64));
  const std::size_t n = RunWith(contender, in);
  if (n == kRefused) return "refused";
  return "ok:" + std::string(output.data(), n);
}

void CheckAgreement(const Task& task) {
  const Contender& module = task.contenders.front();
  const Inputs& inputs = task.inputs();
  std::vector<std::pair<std::string, std::string_view>> named{{"the whole text", inputs.whole}};
  for (std::size_t i = 0; i < inputs.shorts.size(); ++i)
    named.emplace_back("short text " + std::to_string(i), inputs.shorts[i]);
  for (const auto& [name, in] : named) {
    const std::string expected = ResultOf(module, in);
    if (expected == "refused")
      Fail((std::string(task.name) + ": " + module.name + " refuses " + name).c_str());
    for (const Contender& other : task.contenders)
      if (ResultOf(other, in) != expected)
        Fail((std::string(task.name) + ": " + other.name + " gives another result than " + module.name +
              " on " + name)
                 .c_str());
  }
  for (std::string_view in : task.refused)
    for (const Contender& contender : task.contenders)
      if (RunWith(contender, in) != kRefused)
        Fail((std::string(task.name) + ": " + contender.name + " takes a text it must refuse").c_str());
}

std::string Name(const Task& task, const Contender& contender, bool whole) {
  return std::string(task.name) + "/" + contender.name + (whole ? "/whole" : "/short");
}

void Register(const Task& task, const Contender& contender) {
  benchmark::RegisterBenchmark(Name(task, contender, true).c_str(), [&task,
                                                                     &contender](benchmark::State& state) {
    const std::string& in = task.inputs().whole;
    processor::Limit(contender.kernel);
    for (auto _ : state) benchmark::DoNotOptimize(contender.run(in, output.data()));
    processor::Limit(InstructionSet::kAvx2);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(Name(task, contender, false).c_str(),
                               [&task, &contender](benchmark::State& state) {
                                 const std::vector<std::string>& shorts = task.inputs().shorts;
                                 std::size_t next = 0, bytes = 0;
                                 processor::Limit(contender.kernel);
                                 for (auto _ : state) {
                                   const std::string& in = shorts[next];
                                   benchmark::DoNotOptimize(contender.run(in, output.data()));
                                   bytes += in.size();
                                   next = (next + 1) & (kShortCount - 1);
                                 }
                                 processor::Limit(InstructionSet::kAvx2);
                                 state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
                               });
}

double Mean(const std::vector<std::string>& texts) {
  double sum = 0;
  for (const std::string& s : texts) sum += static_cast<double>(s.size());
  return sum / static_cast<double>(texts.size());
}

void PrintSummary(const std::vector<Task>& tasks, const RateReporter& reporter) {
  auto figure = [](const std::map<std::string, double>& figures, const std::string& name) {
    auto found = figures.find(name);
    return found == figures.end() ? 0.0 : found->second;
  };
  std::printf(
      "\nwhole: MB/s of input on one text of about 1 MiB; short: ns per call, %zu texts of %zu to %zu UTF-8 "
      "bytes in turn\nmodule/this: the module's speed over this row's (above 1: the module is faster)\n",
      kShortCount, kShortMin, kShortMax);
  std::printf("%-22s %-42s %10s %11s %9s %11s\n", "operation", "implementation", "whole MB/s", "module/this",
              "short ns", "module/this");
  for (const Task& task : tasks) {
    const Inputs& inputs = task.inputs();
    std::printf("%s (whole %zu bytes, short %.1f bytes on average)\n", task.name, inputs.whole.size(),
                Mean(inputs.shorts));
    const Contender& module = task.contenders.front();
    const double moduleRate = figure(reporter.bytesPerSecond, Name(task, module, true));
    const double moduleNs = figure(reporter.nanosecondsPerIteration, Name(task, module, false));
    for (const Contender& contender : task.contenders) {
      const double rate = figure(reporter.bytesPerSecond, Name(task, contender, true));
      const double ns = figure(reporter.nanosecondsPerIteration, Name(task, contender, false));
      std::printf("%-22s %-42s %10.1f %11.2f %9.1f %11.2f\n", "", contender.name.c_str(), rate / 1e6,
                  rate > 0 ? moduleRate / rate : 0, ns, moduleNs > 0 ? ns / moduleNs : 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Task> tasks = Tasks();
  std::size_t largest = 0;
  for (const Task& task : tasks) largest = std::max(largest, task.inputs().whole.size());
  output.resize(3 * largest + 4096);
  for (const Task& task : tasks) CheckAgreement(task);

  for (const Task& task : tasks)
    for (const Contender& contender : task.contenders) Register(task, contender);
  benchmark::AddCustomContext("widest Base64 kernel", processor::Name(processor::Widest()));
#if defined(KESTU_BENCH_SIMDJSON)
  benchmark::AddCustomContext("simdjson implementation", simdjson::get_active_implementation()->name());
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(tasks, reporter);
  benchmark::Shutdown();
  return 0;
}
