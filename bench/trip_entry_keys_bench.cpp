// Typing whole trip days into the real program on a pseudo-terminal: the CPU time the
// program spends per keystroke, drawing included.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "pty/expected_screens.h"
#include "store/store.h"
#include "tests/support/example_rates.h"

namespace velmor::testing {
namespace {

double process_cpu_seconds(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

/// The text typed for day k into all twelve fields from month/year on: a date of its
/// own and readings that go on from the day before.
std::string text_of_day(int k) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%02d%02d\rHans Muster\r%02d\r0800\r1730\r\r%06d\r%06d\rKöln\rFirma "
                "Beispiel\rWerk 2\r\r",
                1 + k / 28 % 12, 90 + k / 336, 1 + k % 28, 12000 + 150 * k, 12150 + 150 * k);
  return text;
}

/// Keys, not bytes: a UTF-8 character is one key.
std::size_t key_count(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

void BM_TypeTripDays(benchmark::State& state) {
  PtySession s;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  s.start();
  if (!wait_for_main_screen(s)) {
    state.SkipWithError("the main screen did not appear");
    return;
  }
  int day = 0;
  std::size_t keys = 0;
  double cpu = 0;
  for (auto _ : state) {
    const std::string typed = text_of_day(day);
    char reading[16];
    std::snprintf(reading, sizeof reading, "%06d", 12150 + 150 * day);
    const double before = process_cpu_seconds(s.pid());
    if (day > 0) s.key(TermKey::Home);  // from the day field back to month/year
    s.type(typed);
    // Saved: field 7 shows the end reading and the cursor waits on the day.
    if (!s.wait_for([&] {
          return s.text_at(17, 18, 6) == reading && s.cursor().row == 10 && s.cursor().col == 18;
        })) {
      state.SkipWithError(("the day was not saved:\n" + s.dump()).c_str());
      break;
    }
    const double used = process_cpu_seconds(s.pid()) - before;
    state.SetIterationTime(used);
    cpu += used;
    keys += key_count(typed) + (day > 0 ? 1 : 0);
    ++day;
  }
  state.counters["keys_per_day"] = static_cast<double>(keys) / day;
  state.counters["cpu_us_per_key"] = cpu / static_cast<double>(keys) * 1e6;
  s.key(TermKey::Esc);
  s.wait_exit();
}
BENCHMARK(BM_TypeTripDays)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace velmor::testing
