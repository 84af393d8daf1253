// Whole-process figures of the real program on a pseudo-terminal: start to the first
// complete main screen, CPU used while it waits, Esc to exit, peak memory.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tests/terminal/expected_screens.h"

namespace velmor::testing {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double cpu_seconds_of(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

/// A VELMOR.DAT the program created itself, as a user's start finds it.
class SeededDatabase {
 public:
  SeededDatabase() {
    PtySession s;
    s.start();
    if (wait_for_main_screen(s)) {
      s.key(TermKey::Esc);
      s.wait_exit();
      std::filesystem::copy_file(s.file("VELMOR.DAT"), path_,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  ~SeededDatabase() { std::filesystem::remove(path_); }
  void copy_to(const PtySession& s) const {
    std::filesystem::copy_file(path_, s.file("VELMOR.DAT"));
  }

 private:
  std::filesystem::path path_ = std::filesystem::temp_directory_path() / "velmor-bench-seed.dat";
};

const SeededDatabase& seeded_database() {
  static const SeededDatabase db;
  return db;
}

/// Arg 0: an existing database; arg 1: the first start, which creates it.
void BM_FirstMainScreen(benchmark::State& state) {
  const bool fresh = state.range(0) == 1;
  expected_main_screen();  // computed once, outside the measurement
  if (!fresh) seeded_database();
  for (auto _ : state) {
    PtySession s;
    if (!fresh) seeded_database().copy_to(s);
    auto start = Clock::now();
    s.start();
    if (!wait_for_main_screen(s)) {
      state.SkipWithError("the main screen did not appear");
      break;
    }
    state.SetIterationTime(seconds_since(start));
    s.key(TermKey::Esc);
    s.wait_exit();
  }
}
BENCHMARK(BM_FirstMainScreen)
    ->ArgName("fresh_database")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

/// The time column is the CPU time the program used in 5 s of waiting on the main screen.
void BM_IdleCpuOnMainScreen(benchmark::State& state) {
  for (auto _ : state) {
    PtySession s;
    s.start();
    if (!wait_for_main_screen(s)) {
      state.SkipWithError("the main screen did not appear");
      break;
    }
    double before = cpu_seconds_of(s.pid());
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double used = cpu_seconds_of(s.pid()) - before;
    state.SetIterationTime(used);
    state.counters["cpu_ms_per_5s"] = used * 1e3;
    s.key(TermKey::Esc);
    s.wait_exit();
  }
}
BENCHMARK(BM_IdleCpuOnMainScreen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

/// Esc on the main screen until the process has ended; peak memory of a whole run
/// (start, a message box, Esc) from the kernel's accounting.
void BM_EscToExit(benchmark::State& state) {
  long peak_kib = 0;
  for (auto _ : state) {
    PtySession s;
    s.start();
    if (!wait_for_main_screen(s)) {
      state.SkipWithError("the main screen did not appear");
      break;
    }
    s.key(TermKey::F1);
    s.wait_for([&] { return s.row_text(9).find("Noch keine Daten") != std::string::npos; });
    s.key(TermKey::Enter);
    wait_for_main_screen(s);
    auto start = Clock::now();
    s.key(TermKey::Esc);
    if (s.wait_exit() != 0) {
      state.SkipWithError("the program did not end with status 0");
      break;
    }
    state.SetIterationTime(seconds_since(start));
    peak_kib = std::max(peak_kib, s.max_rss_kib());
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}
BENCHMARK(BM_EscToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace velmor::testing
