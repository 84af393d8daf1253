// One main for every benchmark of bench/: Google Benchmark's own report, then the
// table of the figures that matter, with their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Keeps every run's figures for the table, and prints as the console reporter does.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Gathers the figures of one batch of runs, then passes the whole batch on, so that runs left
  // out of the table still appear in the console report.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Failed runs carry no usable time, and aggregates such as mean or median would replace the
      // figures of the real run under the same name.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::map<std::string, double> figures;
      // The time per iteration comes in the unit the benchmark was registered with, so it is
      // brought to milliseconds here: 4200 in microseconds is stored as 4.2.
      figures["ms"] = run.GetAdjustedRealTime() * to_ms(run.time_unit);
      for (const auto& [name, counter] : run.counters) figures[name] = counter.value;
      // Stored under two names. With arguments the full one tells the variants apart, as in
      // "BM_PrintKeyToMenu/statement_999_days/pdf:0"; the bare function name finds a benchmark
      // without arguments, and for one with several variants it holds the last one run.
      runs_[run.run_name.function_name + "/" + run.run_name.args] = figures;
      runs_[run.run_name.function_name] = figures;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Empty both when the benchmark did not run and when it ran without a counter of that name;
  // print_table treats the two alike.
  std::optional<double> figure(const std::string& benchmark, const std::string& name) const {
    auto run = runs_.find(benchmark);
    if (run == runs_.end()) return std::nullopt;
    auto value = run->second.find(name);
    if (value == run->second.end()) return std::nullopt;
    return value->second;
  }

 private:
  static double to_ms(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-6;
      case benchmark::kMicrosecond:
        return 1e-3;
      case benchmark::kMillisecond:
        return 1;
      case benchmark::kSecond:
        return 1e3;
    }
    // Reached only by a value outside the enumerators, which then counts as milliseconds.
    return 1;
  }
  // Benchmark name to figure name to value. A later run of the same name replaces the earlier one,
  // so with repetitions the last one counts.
  std::map<std::string, std::map<std::string, double>> runs_;
};

/// One row of the table: velmor's figure, and either a limit of its own or a limit on
/// its ratio to the same figure of the minimal curses program.
struct Figure {
  const char* what;
  const char* benchmark;  ///< function name, with "/velmor" where there is a yardstick
  // Looked up under the same name for velmor and for the yardstick, so both benchmarks have to
  // supply it.
  const char* value;      ///< "ms" or a counter
  const char* unit;
  const char* yardstick;       ///< the minimal curses program's benchmark, or nullptr
  double limit;                ///< on the ratio when there is a yardstick, else on the value
  bool only_when_run = false;  ///< another build's figure: left out when it was not measured
};

// The benchmark names must match the registered ones exactly, including argument names such as
// "pdf:0". A name that matches nothing makes its row read "not run", or vanish without a word
// where only_when_run is set.
constexpr Figure kFigures[] = {
    {"start-up to the first complete screen", "BM_StartUp/velmor", "ms", "ms",
     "BM_StartUp/minimal_curses", 1.5},
    {"CPU per keystroke, typing a trip day", "BM_TypingATripDay/velmor", "cpu_us_per_key", "µs",
     "BM_TypingATripDay/minimal_curses", 1.2},
    {"output bytes per keystroke", "BM_TypingATripDay/velmor", "bytes_per_key", "B",
     "BM_TypingATripDay/minimal_curses", 2.0},
    {"peak memory", "BM_EscToExit/velmor", "peak_rss_MiB", "MiB", "BM_EscToExit/minimal_curses",
     1.5},
    {"start-up, the package's program", "BM_StartUp/velmor_package", "ms", "ms",
     "BM_StartUp/minimal_curses", 1.5, true},
    {"peak memory, the package's program", "BM_EscToExit/velmor_package", "peak_rss_MiB", "MiB",
     "BM_EscToExit/minimal_curses", 1.5, true},
    {"start-up, the earlier build", "BM_StartUp/velmor_earlier", "ms", "ms",
     "BM_StartUp/minimal_curses", 1.5, true},
    {"peak memory, the earlier build", "BM_EscToExit/velmor_earlier", "peak_rss_MiB", "MiB",
     "BM_EscToExit/minimal_curses", 1.5, true},
    {"CPU in 5 s of waiting", "BM_IdleFiveSeconds/velmor", "cpu_ms_per_5s", "ms", nullptr, 0.1},
    {"Esc to exit", "BM_EscToExit/velmor", "ms", "ms", nullptr, 50},
    {"F7 over 999 days", "BM_LastReadingOver999Days", "ms", "ms", nullptr, 5},
    {"one overview pass over 999 days", "BM_TripListFullPass", "ms", "ms", nullptr, 5},
    {"statement from 999 days (scan included)", "BM_StatementFromStore999", "ms", "ms", nullptr, 5},
    {"trip list of 999 days", "BM_TripList999", "ms", "ms", nullptr, 5},
    {"saving a day after 998", "BM_SaveDayAfter998", "ms", "ms", nullptr, 5},
    {"deleting day 1 of 999, renumbering", "BM_DeleteFirstOf999", "ms", "ms", nullptr, 5},
    {"velmor-pdf, the statement page, whole process", "BM_PdfOfTheStatementPage", "ms", "ms",
     nullptr, 50, true},
    {"velmor-pdf, the statement page's PDF", "BM_PdfOfTheStatementPage", "pdf_KiB", "KiB", nullptr,
     30, true},
    {"print key to menu: statement of 999 days", "BM_PrintKeyToMenu/statement_999_days/pdf:0", "ms",
     "ms", nullptr, 20},
    {"  the same with its PDF", "BM_PrintKeyToMenu/statement_999_days/pdf:1", "ms", "ms", nullptr,
     100},
    {"print key to menu: trip list of 31 days", "BM_PrintKeyToMenu/trip_list_of_a_month/pdf:0",
     "ms", "ms", nullptr, 20},
    {"  the same with its PDF", "BM_PrintKeyToMenu/trip_list_of_a_month/pdf:1", "ms", "ms", nullptr,
     100},
    {"velmor export of 999 days, whole process", "BM_ExportOf999Days", "ms", "ms", nullptr, 20},
    {"velmor backup of 999 days, whole process", "BM_BackupOf999Days", "ms", "ms", nullptr, 20},
};

// Prints the figures as a Markdown table in the order of kFigures. It reads what the reporter
// collected, so it has to come after the benchmarks have run.
void print_table(const CollectingReporter& r) {
  std::printf("\n| figure | velmor | minimal curses | ratio | target | |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (const Figure& f : kFigures) {
    auto value = r.figure(f.benchmark, f.value);
    if (!value) {
      if (!f.only_when_run) std::printf("| %s | not run | | | | |\n", f.what);
      continue;
    }
    // With a yardstick the limit applies to the quotient: 6 ms against 4 ms gives 1.50, which
    // meets a limit of 1.5 however slow the machine is.
    if (f.yardstick) {
      auto base = r.figure(f.yardstick, f.value);
      double ratio = base && *base > 0 ? *value / *base : 0;
      // The verdict uses the unrounded ratio, so 1.504 prints as 1.50× and still misses a limit of
      // 1.5.
      std::printf("| %s | %.3g %s | %.3g %s | %.2f× | ≤ %.1f× | %s |\n", f.what, *value, f.unit,
                  base.value_or(0), f.unit, ratio, f.limit, ratio <= f.limit ? "met" : "MISSED");
    } else {
      // Here the limit is absolute and in the row's own unit, so the result depends on the machine
      // it was measured on.
      std::printf("| %s | %.3g %s | | | ≤ %g %s | %s |\n", f.what, *value, f.unit, f.limit, f.unit,
                  *value <= f.limit ? "met" : "MISSED");
    }
  }
}

}  // namespace

// Initialize takes the library's own flags out of argv first, so whatever is left is unknown and
// ends the program before anything is measured. The collecting reporter stands in for the default
// console one. The exit status is 0 even when a row reads MISSED; the verdicts are only in the
// printed table.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter);
  benchmark::Shutdown();
  return 0;
}
