// The reports over the most days the table can hold (999), from the selected rows to
// the printer, and the whole F1 from the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

KSRecord rates() {
  KSRecord ks;
  ks.ST35 = 12, ks.ST28 = 10, ks.ST17 = 8, ks.ST10 = 6;
  ks.KS35 = Currency::from_int(4600), ks.KS28 = Currency::from_int(3100);
  ks.KS17 = Currency::from_int(2000), ks.KS10 = Currency::from_int(1000);
  ks.MINENTF = 20, ks.MINSTD = 5, ks.MINKM = 20, ks.DGDM = 5, ks.KMGELD = 42;
  return ks;
}

/// 999 distinct days of one employee, 28 a month, with every kind of line among them.
std::vector<ReiseRecord> days_999() {
  const int amounts[] = {4600, 3100, 2000, 1000, 5};
  const double hours[] = {13, 10.5, 9.5, 7.5, 9};
  std::vector<ReiseRecord> days;
  for (int i = 0; i < 999; ++i) {
    ReiseRecord r;
    r.SATZNR = record_number_text(i + 1);
    r.MJ = two_digits(i / 28 % 12 + 1) + two_digits(60 + i / (28 * 12));
    r.TAG = two_digits(i % 28 + 1);
    r.NAME = "Anna Berger";
    r.DATUM = datum_from(r.MJ, r.TAG);
    if (i % 10 == 9) {
      r.BEMERK = "Urlaub";
    } else {
      r.VON = "0700", r.BIS = "1930";
      r.STD = Currency::from_double(hours[i % 5]);
      r.KM = Currency::from_int(15 + 17 * (i % 30));
      r.DM = Currency::from_int(amounts[i % 5]);
      r.DR = i % 5 == 4 ? "DG" : "DR";
      r.ZIEL = "Frankfurt Messe";
      r.KUNDE = "Messe Frankfurt";
      r.KUNDE1 = "Halle 5";
    }
    days.push_back(r);
  }
  return days;
}

ReportInput input_999() {
  ANRecord an;
  an.ANNAME = "Anna Berger";
  AGRecord ag;
  ag.AGORT = "Bad Neuwald";
  return {rates(), ag, an, days_999(), "Januar 60", "Dezember 62"};
}

void BM_Statement999(benchmark::State& state) {
  const ReportInput input = input_999();
  CountingPrinter printer;
  for (auto _ : state) benchmark::DoNotOptimize(print_statement(printer, input));
}
BENCHMARK(BM_Statement999)->Unit(benchmark::kMicrosecond);

void BM_TripList999(benchmark::State& state) {
  const ReportInput input = input_999();
  CountingPrinter printer;
  for (auto _ : state) print_trip_list(printer, input);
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
