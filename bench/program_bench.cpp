// Start to the first complete main screen, on a database the program made before and
// on none at all (the first start creates VELMOR.DAT).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pty/expected_screens.h"

namespace velmor::testing {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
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

}  // namespace
}  // namespace velmor::testing
