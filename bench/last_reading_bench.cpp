// F7 of the trip entry mask in-process: the look-up reads every one of 999 days.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "tests/support/test_app.h"
#include "text/cp437.h"
#include "trips/trip_entry.h"

namespace velmor {
namespace {

constexpr std::string_view kName = "Anna Berg";

/// 999 days of two employees, and the mask with month/year and name left.
struct FullTable {
  testing::TestApp t;
  TripEntry entry;
  int current = 1;

  FullTable() {
    ANRecord employee;
    employee.ANNAME = kName;
    t.store().insert_row(employee);
    t.store().in_transaction([&] {
      for (int k = 1; k <= 999; ++k) {
        ReiseRecord r;
        char datum[8];
        // Dates rise with k: 28 days a month, 12 months a year from 1990.
        std::snprintf(datum, sizeof datum, "%02d%02d%02d", 90 + (k - 1) / 336,
                      1 + (k - 1) / 28 % 12, 1 + (k - 1) % 28);
        r.SATZNR = record_number_text(k);
        r.DATUM = datum;
        r.MJ = std::string(datum + 2, 2) + std::string(datum, 2);
        r.TAG = std::string(datum + 4, 2);
        r.NAME = k % 3 ? kName : "Bert Berg";
        r.KMA = std::to_string(12000 + k * 150);
        r.KME = std::to_string(12150 + k * 150);
        t.store().insert_row(r);
      }
    });
    t.store().set_index(Table::Reise, "DatumIndex");
    t.con.set_cursor(6, 18);
    for (char c : std::string("0193")) entry.key(t.app, current, Key::character(c));
    entry.key(t.app, current, Key::character(key::Enter));
    for (char c : kName) entry.key(t.app, current, Key::character(c));
    entry.key(t.app, current, Key::character(key::Enter));
  }
};

void BM_LastReadingOver999Days(benchmark::State& state) {
  FullTable table;
  if (table.current != 3) state.SkipWithError("the name was not taken");
  for (auto _ : state) {
    table.entry.last_reading(table.t.app, table.current);
    benchmark::DoNotOptimize(table.t.app.rec.reise.MJ);
  }
  if (table.t.text_at(17, 18, 6) != "161850") state.SkipWithError("wrong reading found");
}
BENCHMARK(BM_LastReadingOver999Days)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmor
