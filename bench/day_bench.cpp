// Saving one more day and deleting a day (with the renumbering of all that follow) in a
// table of 999 trip days, each durable on disk when it returns.
#include <benchmark/benchmark.h>

#include "support/scripted_terminal.h"
#include "tests/support/example_rates.h"
#include "tests/support/test_app.h"
#include "tests/support/trip_days.h"
#include "trips/change_trip.h"
#include "trips/classification.h"

namespace velmor {
namespace {

constexpr int kTrips = 999;

void fill(Store& store, int rows) {
  store.in_transaction([&] {
    for (int k = 1; k <= rows; ++k)
      store.insert_row(testing::trip_day(k, testing::rising_datum(k)));
  });
}

/// The save of the entry mask: hours and kilometres, the rate row read again and the
/// day priced, then the insert.
void BM_SaveDayAfter998(benchmark::State& state) {
  testing::TempDir dir;
  auto store = Store::open_database(dir.file("VELMOR.DAT"));
  fill(*store, kTrips - 1);
  store->insert_row(testing::example_rates());
  for (auto _ : state) {
    ReiseRecord day = testing::trip_day(kTrips, testing::rising_datum(kTrips));
    KSRecord rates;
    compute_hours_and_km(day, "");
    if (price_day(*store, rates, day) != RateCheck::Classify) state.SkipWithError("no rates");
    day.SATZNR = record_number_text(store->row_count(Table::Reise) + 1);
    store->insert_row(day);
    state.PauseTiming();
    store->set_index(Table::Reise, "SatzNrIndex");
    store->seek_equal(Table::Reise, day.SATZNR.view());
    store->delete_row(Table::Reise);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveDayAfter998)->Unit(benchmark::kMillisecond);

/// "Ja" in the change mask on day 1 of 999: the delete and 998 new record numbers.
void BM_DeleteFirstOf999(benchmark::State& state) {
  testing::TestApp t;
  fill(t.store(), kTrips);
  t.store().insert_row(testing::example_rates());
  int next_date = kTrips;
  for (auto _ : state) {
    t.term.ext(scan::End).enter().ch(key::Tab).enter();
    change_trip(t.app, "  1");
    state.PauseTiming();
    if (t.store().row_count(Table::Reise) != kTrips - 1) state.SkipWithError("nothing deleted");
    t.store().insert_row(testing::trip_day(kTrips, testing::rising_datum(++next_date)));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteFirstOf999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmor
