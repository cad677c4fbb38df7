// Per call, the code page 936 conversions over the generated tables beside
// the table-driven fast_text conversions they replace (tables built from
// iconv at start-up), on one short text of the server's kind: Chinese and
// ASCII mixed, of 16, 70 and 400 characters (each call on the next of a few
// rotations of it). Nanoseconds per call (the fastest of several runs), and
// the old side's time over the new; then the cost of building each side's
// tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/fast_text/charset_tables.h"
#include "kestu_cipher/text/cp936.h"
#include "kestu_cipher/text/cp936_lookup.h"

namespace {

namespace cp936 = kestu_cipher::cp936;
namespace fast = kestu_cipher::fast_text;

// The texts, by their length in characters.
const std::map<int, std::string>& Utf8Texts() {
  static const std::map<int, std::string> texts = [] {
    const std::string line =
        "机器码:BFEBFBFF000906EA;摘要:软件管理系统插件授权校验已经通过;卡号:ABCD-1234;用户:张三丰先生;价格:"
        "€128";
    std::string repeated;
    while (repeated.size() < 766) repeated += line;
    // Cut at a character's start: 400 characters (Chinese three bytes, "€" three).
    std::size_t at = 0;
    for (int characters = 0; characters < 400; ++characters)
      at += static_cast<unsigned char>(repeated[at]) < 0x80 ? 1 : 3;
    return std::map<int, std::string>{
        {16, "卡号:ABCD-1234;价格€"}, {70, line}, {400, repeated.substr(0, at)}};
  }();
  return texts;
}

std::string ToGbk(const std::string& utf8) {
  std::string gbk(cp936::Utf8ToGbkRoom(utf8.size()), '\0');
  const cp936::Result result = cp936::Utf8ToGbk(utf8, gbk.data());
  if (!result.ok()) std::abort();
  gbk.resize(result.length);
  return gbk;
}

enum class Kind { kUtf8, kGbk, kDeciphered };  // the deciphered text carries the mark

// Calls go round rotations of the text (by whole characters), so that no
// branch predictor learns one text by heart: a server sees ever new ones.
constexpr std::size_t kRotations = 16;

const std::vector<std::string>& Inputs(Kind kind, int characters) {
  static std::map<std::pair<Kind, int>, std::vector<std::string>> inputs;
  std::vector<std::string>& rotations = inputs[{kind, characters}];
  if (rotations.empty()) {
    const std::string& utf8 = Utf8Texts().at(characters);
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < utf8.size(); at += static_cast<unsigned char>(utf8[at]) < 0x80 ? 1 : 3)
      starts.push_back(at);
    for (std::size_t i = 0; i < kRotations; ++i) {
      const std::size_t at = starts[i * starts.size() / kRotations];
      const std::string rotated = utf8.substr(at) + utf8.substr(0, at);
      rotations.push_back(kind == Kind::kGbk          ? ToGbk(rotated)
                          : kind == Kind::kDeciphered ? "\xEF\xBB\xBF" + rotated
                                                      : rotated);
    }
  }
  return rotations;
}

char room[4096];
std::string out;  // what the old GBK -> UTF-8 writes into

struct Side {
  const char* name;
  std::function<std::size_t(std::string_view)> run;
};

struct Task {
  const char* name;
  Kind input;
  Side fresh, old;
};

std::vector<Task> Tasks() {
  using fast::Unmappable;
  auto oldUtf8ToGbk = [](Unmappable unmappable) {
    return [unmappable](std::string_view s) {
      std::size_t length = 0;
      fast::Utf8ToGbk(s, unmappable, room, length);
      return length;
    };
  };
  auto oldGbkToUtf8 = [](std::string_view s) {
    fast::GbkToUtf8(s, out);
    return out.size();
  };
  return {
      {"UTF-8 round-trip check",
       Kind::kUtf8,
       {"CheckUtf8ToGbk", [](std::string_view s) { return cp936::CheckUtf8ToGbk(s).offset; }},
       {"fast_text Utf8ToGbk, reject", oldUtf8ToGbk(Unmappable::kReject)}},
      {"UTF-8 -> GBK",
       Kind::kUtf8,
       {"Utf8ToGbk", [](std::string_view s) { return cp936::Utf8ToGbk(s, room).length; }},
       {"fast_text Utf8ToGbk, reject", oldUtf8ToGbk(Unmappable::kReject)}},
      {"GBK -> UTF-8",
       Kind::kGbk,
       {"GbkToUtf8", [](std::string_view s) { return cp936::GbkToUtf8(s, room).length; }},
       {"fast_text GbkToUtf8", oldGbkToUtf8}},
      {"GBK round-trip check",
       Kind::kGbk,
       {"CheckGbkToUtf8", [](std::string_view s) { return cp936::CheckGbkToUtf8(s).offset; }},
       {"fast_text GbkToUtf8", oldGbkToUtf8}},
      {"lenient UTF-8 -> GBK",
       Kind::kDeciphered,
       {"LenientUtf8ToGbk", [](std::string_view s) { return cp936::LenientUtf8ToGbk(s, room); }},
       {"fast_text Utf8ToGbk, \"?\"", oldUtf8ToGbk(Unmappable::kQuestionMark)}},
  };
}

std::string Name(const Task& task, const Side& side, int characters) {
  return std::string(task.name) + "/" + side.name + "/" + std::to_string(characters);
}

// Each benchmark runs several times; the table takes the fastest run, the
// one least disturbed by other work on the machine.
constexpr int kRepetitions = 7;

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* benchmark) {
  return benchmark->Repetitions(kRepetitions)->ComputeStatistics("min", Fastest)->DisplayAggregatesOnly(true);
}

// Keeps each benchmark's fastest time per iteration by name, for the table
// at the end.
class TimeReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        nanoseconds[run.run_name.function_name] =
            run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
};

const char* const kBuildNew = "tables built/cp936 Lookup";
const char* const kBuildOld = "tables built/fast_text from iconv";

void PrintSummary(const std::vector<Task>& tasks, const std::map<std::string, double>& ns) {
  auto at = [&ns](const std::string& name) {
    auto found = ns.find(name);
    return found == ns.end() ? 0.0 : found->second;
  };
  std::printf("\nns per call (text of N characters, Chinese and ASCII mixed); old / new\n");
  std::printf("%-24s %5s %6s %-18s %9s %-29s %9s %7s\n", "operation", "chars", "bytes", "new", "ns", "old",
              "ns", "old/new");
  for (const Task& task : tasks) {
    for (const auto& [characters, text] : Utf8Texts()) {
      const double fresh = at(Name(task, task.fresh, characters)), old = at(Name(task, task.old, characters));
      std::printf("%-24s %5d %6zu %-18s %9.1f %-29s %9.1f %7.2f\n", task.name, characters,
                  Inputs(task.input, characters)[0].size(), task.fresh.name, fresh, task.old.name, old,
                  fresh > 0 ? old / fresh : 0);
    }
  }
  std::printf("%-24s %-18s %9.1f us %-26s %9.1f us\n", "tables built, once", "cp936 Lookup",
              at(kBuildNew) / 1e3, "fast_text from iconv", at(kBuildOld) / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Task> tasks = Tasks();
  // Both sides' tables are built before any timing.
  cp936::CheckUtf8ToGbk("\xE4\xB8\xAD");
  fast::GbkToUtf8("\xD6\xD0", out);
  for (const Task& task : tasks) {
    for (const Side* side : {&task.fresh, &task.old}) {
      for (const auto& entry : Utf8Texts()) {
        const int characters = entry.first;
        Repeated(benchmark::RegisterBenchmark(Name(task, *side, characters).c_str(),
                                              [&task, side, characters](benchmark::State& state) {
                                                const auto& inputs = Inputs(task.input, characters);
                                                std::size_t next = 0;
                                                for (auto _ : state) {
                                                  benchmark::DoNotOptimize(side->run(inputs[next]));
                                                  next = (next + 1) % kRotations;
                                                }
                                              }));
      }
    }
  }
  Repeated(benchmark::RegisterBenchmark(kBuildNew, [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::make_unique<cp936::Lookup>());
  }))->Unit(benchmark::kMicrosecond);
  Repeated(benchmark::RegisterBenchmark(kBuildOld, [](benchmark::State& state) {
    for (auto _ : state) {
      auto tables = std::make_unique<fast::charset_tables::Tables>();
      benchmark::DoNotOptimize(fast::charset_tables::Build(*tables));
    }
  }))->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(tasks, reporter.nanoseconds);
  benchmark::Shutdown();
  return 0;
}
