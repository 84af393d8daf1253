// The trip lists in-process on the scripted backend, over a full table of 999 days.
#include <benchmark/benchmark.h>

#include "tests/support/test_app.h"
#include "tests/support/trip_days.h"
#include "trips/trip_overview.h"

namespace velmor {
namespace {

struct FullTable {
  testing::TestApp t;
  FullTable() {
    t.store().in_transaction([&] {
      for (int k = 1; k <= 999; ++k)
        t.store().insert_row(
            testing::trip_day(k, testing::rising_datum(k), k % 3 ? "Anna Berg" : "Bert Berg"));
    });
    t.store().set_index(Table::Reise, "DatumIndex");
  }
};

/// Opens the F1 list (one page: 17 days) and leaves it and the mask.
void BM_TripListFirstPage(benchmark::State& state) {
  FullTable table;
  for (auto _ : state) {
    table.t.term.ext(scan::F1).esc().esc();
    show_trip_overview(table.t.app);
  }
}
BENCHMARK(BM_TripListFirstPage)->Unit(benchmark::kMicrosecond);

/// One page of a name nobody has: the scan reads all 999 days to find none.
void BM_TripListPageOfNoMatch(benchmark::State& state) {
  FullTable table;
  for (auto _ : state) {
    table.t.term.enter().enter().type("Niemand").ext(scan::F1).esc().esc();
    show_trip_overview(table.t.app);
  }
}
BENCHMARK(BM_TripListPageOfNoMatch)->Unit(benchmark::kMicrosecond);

/// A whole pass: all 59 pages of the F1 list, 999 days.
void BM_TripListFullPass(benchmark::State& state) {
  FullTable table;
  for (auto _ : state) {
    table.t.term.ext(scan::F1);
    for (int page = 2; page <= 59; ++page) table.t.term.enter();
    table.t.term.esc().esc();
    show_trip_overview(table.t.app);
  }
}
BENCHMARK(BM_TripListFullPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmor
