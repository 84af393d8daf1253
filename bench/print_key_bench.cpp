// From the print key to the print menu taking keys again, on the real program: the
// statement over 999 days and the trip list of a month of 31 days, each with its PDF
// (velmor-pdf beside the program) and without (a copy of the program that finds none).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_days.h"
#include "pty/expected_screens.h"
#include "store/store.h"

namespace velmor::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// The 999 days with the rows each report reads, in the session's VELMOR.DAT.
void seed(const PtySession& s) {
  std::unique_ptr<Store> store = Store::open_database(s.file("VELMOR.DAT"));
  store->in_transaction([&] {
    store->insert_row(rates());
    AGRecord employer;
    employer.AGNAME = "Ingenieurbuero Kessler";
    employer.AGORT = "Bad Neuwald";
    store->insert_row(employer);
    ANRecord employee;
    employee.ANNAME = "Anna Berger";
    store->insert_row(employee);
    for (const ReiseRecord& r : days_999(31)) store->insert_row(r);
  });
}

/// The program alone in a directory of its own, where it finds no converter beside it
/// (and the session's PATH has none).
class ProgramWithoutConverter {
 public:
  ProgramWithoutConverter() {
    std::filesystem::create_directories(dir_);
    std::filesystem::copy_file(VELMOR_BINARY, binary(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~ProgramWithoutConverter() { std::filesystem::remove_all(dir_); }
  std::string binary() const { return (dir_ / "velmor").string(); }

 private:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("velmor-bench-alone-" + std::to_string(::getpid()));
};

struct Report {
  TermKey key;
  const char* from;
  const char* to;
};
constexpr Report kStatement999{TermKey::F1, "010160", "300962"};
constexpr Report kTripListOfAMonth{TermKey::F2, "010160", "310160"};

/// Arg 0: without the PDF; arg 1: with it.
void BM_PrintKeyToMenu(benchmark::State& state, Report report) {
  const bool with_pdf = state.range(0) == 1;
  const ProgramWithoutConverter alone;
  PtySession::Options options;
  if (!with_pdf) options.binary = alone.binary();
  PtySession s(options);
  seed(s);
  s.start();
  if (!wait_for_main_screen(s)) return state.SkipWithError("no main screen");
  s.key(TermKey::F2);
  if (!s.wait_for_text(5, " Drucken ")) return state.SkipWithError("no print menu");
  s.type(report.from);
  s.key(TermKey::Enter);
  s.type(report.to);
  s.key(TermKey::Enter);
  s.type("Anna Berger");
  if (!s.wait_for_text(11, "Anna Berger")) return state.SkipWithError("name not typed");
  // The first print says once that there is no converter; the ones measured do not.
  s.key(report.key);
  if (!with_pdf && s.wait_for_text(9, "PDF nicht erstellt")) s.key(TermKey::Enter);
  if (!s.wait_for([&] { return s.row_text(9).find("PDF") == std::string::npos; }))
    return state.SkipWithError("a message stayed");
  for (auto _ : state) {
    // Left on the first field's first column beeps: the menu has taken a key again.
    const int bells = s.bells();
    const Clock::time_point start = Clock::now();
    s.key(report.key);
    s.key(TermKey::Left);
    if (!s.wait_for([&] { return s.bells() > bells; }))
      return state.SkipWithError("the menu did not come back");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  if (with_pdf &&
      !std::filesystem::exists(s.dir() / (report.key == TermKey::F1
                                              ? "Abrechnung_010160-300962_Anna_Berger.pdf"
                                              : "Fahrtenliste_010160-310160_Anna_Berger.pdf")))
    state.SkipWithError("no PDF was written");
  s.key(TermKey::Esc);
  s.key(TermKey::Esc);
  s.wait_exit();
}
BENCHMARK_CAPTURE(BM_PrintKeyToMenu, statement_999_days, kStatement999)
    ->ArgName("pdf")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PrintKeyToMenu, trip_list_of_a_month, kTripListOfAMonth)
    ->ArgName("pdf")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace velmor::testing
