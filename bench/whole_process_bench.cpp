// Whole-process figures of the real program on an 80 x 25 pseudo-terminal, each
// measured in the same way for a minimal curses program (a box and a key loop), so
// that the table at the end of the run can give velmor's figures as ratios to it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pty/expected_screens.h"
#include "store/store.h"
#include "tests/support/example_rates.h"

namespace velmor::testing {
namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds_of(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Program {
  const char* binary;
  bool is_velmor;
};
const Program kVelmor{VELMOR_BINARY, true};
const Program kMinimalCurses{MINIMAL_CURSES_BINARY, false};

/// An employee and a rate row in velmor's database, as the measured runs find it.
void seed(PtySession& s, const Program& p) {
  if (!p.is_velmor) return;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
}

/// Starts the program on a seeded directory and waits until its first screen is complete.
bool launch(PtySession& s, const Program& p) {
  s.start();
  if (p.is_velmor) return wait_for_main_screen(s);
  return s.wait_for([&] {
    return s.text_at(2, 3, 6) == "bereit" && s.cursor().row == 6 && s.cursor().col == 18;
  });
}

bool start(PtySession& s, const Program& p) {
  seed(s, p);
  return launch(s, p);
}

/// One whole trip day as a user types it, field by field, ending with the save.
std::string trip_day(int k) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%02d93\rHans Muster\r%02d\r0800\r1730\r\r%06d\r%06d\rKoeln\rFirma "
                "Beispiel\rWerk 2\r\r",
                1 + k / 28 % 12, 1 + k % 28, 12000 + 150 * k, 12150 + 150 * k);
  return text;
}

void BM_StartUp(benchmark::State& state, Program p) {
  for (auto _ : state) {
    PtySession s(PtySession::Options{.binary = p.binary});
    seed(s, p);  // the benchmark's own setup, not the program's start-up
    auto begin = Clock::now();
    if (!launch(s, p)) {
      state.SkipWithError("the first screen did not appear");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    s.key(TermKey::Esc);
    s.wait_exit();
  }
}

/// Keys sent one at a time, each once the answer to the one before has arrived, as a
/// person types: every key is drawn on its own. Counters: CPU and output per key.
void BM_TypingATripDay(benchmark::State& state, Program p) {
  PtySession s(PtySession::Options{.binary = p.binary});
  if (!start(s, p)) {
    state.SkipWithError("the first screen did not appear");
    return;
  }
  double cpu = 0;
  std::size_t keys = 0, bytes = 0;
  int day = 0;
  for (auto _ : state) {
    const std::string typed = trip_day(day++);
    const double cpu_before = cpu_seconds_of(s.pid());
    const std::size_t out_before = s.output().size();
    if (p.is_velmor && day > 1) s.key(TermKey::Home);
    for (char c : typed) {
      const std::size_t seen = s.output().size();
      s.send(std::string_view(&c, 1));
      s.wait_for([&] { return s.output().size() > seen; }, std::chrono::milliseconds(500));
    }
    s.wait_quiet(std::chrono::milliseconds(30));
    const double used = cpu_seconds_of(s.pid()) - cpu_before;
    state.SetIterationTime(used);
    cpu += used;
    bytes += s.output().size() - out_before;
    keys += typed.size() + (p.is_velmor && day > 1 ? 1 : 0);
  }
  if (p.is_velmor && s.text_at(17, 18, 6) != "012150" && day > 0 &&
      s.cursor() != PtySession::Cursor{10, 18, true, 2})
    state.SkipWithError(("the days were not saved:\n" + s.dump()).c_str());
  state.counters["cpu_us_per_key"] = cpu / static_cast<double>(keys) * 1e6;
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(keys);
  s.key(TermKey::Esc);
  s.wait_exit();
}

/// The time column is the CPU the program used in 5 s of waiting for a key.
void BM_IdleFiveSeconds(benchmark::State& state, Program p) {
  for (auto _ : state) {
    PtySession s(PtySession::Options{.binary = p.binary});
    if (!start(s, p)) {
      state.SkipWithError("the first screen did not appear");
      break;
    }
    const double before = cpu_seconds_of(s.pid());
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double used = cpu_seconds_of(s.pid()) - before;
    state.SetIterationTime(used);
    state.counters["cpu_ms_per_5s"] = used * 1e3;
    s.key(TermKey::Esc);
    s.wait_exit();
  }
}

/// Esc until the process has ended; the peak memory of the whole run.
void BM_EscToExit(benchmark::State& state, Program p) {
  long peak_kib = 0;
  for (auto _ : state) {
    PtySession s(PtySession::Options{.binary = p.binary});
    if (!start(s, p)) {
      state.SkipWithError("the first screen did not appear");
      break;
    }
    auto begin = Clock::now();
    s.key(TermKey::Esc);
    if (s.wait_exit() != 0) {
      state.SkipWithError("the program did not end with status 0");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    peak_kib = std::max(peak_kib, s.max_rss_kib());
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

BENCHMARK_CAPTURE(BM_StartUp, velmor, kVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_StartUp, minimal_curses, kMinimalCurses)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_TypingATripDay, velmor, kVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_TypingATripDay, minimal_curses, kMinimalCurses)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_IdleFiveSeconds, velmor, kVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleFiveSeconds, minimal_curses, kMinimalCurses)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_EscToExit, velmor, kVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_EscToExit, minimal_curses, kMinimalCurses)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

/// Other builds of velmor, whose start-up and peak memory are measured in the same run
/// beside this build's: the package's program (the system's shared libraries), where
/// `make deb` has built it, and any earlier build named in VELMOR_BENCH_EARLIER.
bool register_other_builds() {
  static std::vector<std::pair<std::string, std::string>> builds;  // name, binary
  builds.emplace_back("velmor_package", VELMOR_PACKAGE_BINARY);
  if (const char* earlier = std::getenv("VELMOR_BENCH_EARLIER"))
    builds.emplace_back("velmor_earlier", earlier);
  for (const auto& [name, binary] : builds) {
    if (binary.empty() || !std::filesystem::exists(binary)) continue;
    const Program build{binary.c_str(), true};
    benchmark::RegisterBenchmark(("BM_StartUp/" + name).c_str(), BM_StartUp, build)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark(("BM_EscToExit/" + name).c_str(), BM_EscToExit, build)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  return true;
}
const bool kOtherBuildsRegistered = register_other_builds();

}  // namespace
}  // namespace velmor::testing
