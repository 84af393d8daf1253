// The reports over the most days the table can hold (999), from the selected rows to
// the printer, and the whole F1 from the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_days.h"
#include "reports/print_lines.h"
#include "reports/selection.h"
#include "reports/statement.h"
#include "reports/trip_lists.h"
#include "store/store.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {
namespace {

/// Takes the report's bytes and keeps only their count, as a printer would.
class CountingPrinter : public Printer {
 public:
  void open() override {}
  void write(std::string_view bytes) override { bytes_ += bytes.size(); }
  void close() override {}
  std::size_t bytes_ = 0;
};

void BM_Statement999(benchmark::State& state) {
  const ReportInput input = input_999();
  CountingPrinter printer;
  for (auto _ : state) benchmark::DoNotOptimize(print_statement(printer, input));
}
BENCHMARK(BM_Statement999)->Unit(benchmark::kMicrosecond);

void BM_TripList999(benchmark::State& state) {
  const ReportInput input = input_999();
  CountingPrinter printer;
  for (auto _ : state) print_lines(printer, trip_list_lines(input));
  benchmark::DoNotOptimize(printer.bytes_);
}
BENCHMARK(BM_TripList999)->Unit(benchmark::kMicrosecond);

/// F1 after its keys: the 999 rows scanned from the store, counted and printed.
void BM_StatementFromStore999(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmor-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::unique_ptr<Store> store = Store::open_database((dir / "VELMOR.DAT").string());
    const ReportInput input = input_999();
    store->in_transaction([&] {
      for (const ReiseRecord& r : input.days) store->insert_row(r);
    });
    ReiseRecord current;
    CountingPrinter printer;
    const FixedText<25> name("Anna Berger");
    for (auto _ : state) {
      ReportInput selected = input;
      selected.days = select_days(*store, current, "600101", "621231", name);
      benchmark::DoNotOptimize(print_statement(printer, selected));
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StatementFromStore999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmor
