/*
 * Times three uses of the trip table through the store: a full walk by date, a lookup by record
 * number, and a delete followed by renumbering. Each benchmark builds its own filled database
 * before its timed loop, so the filling is not measured. The current index and row belong to the
 * store, so each step depends on the calls before it.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "store/records.h"
#include "store/store.h"
#include "tests/support/test_app.h"
#include "text/dates.h"

namespace velmor {
namespace {

constexpr int kTrips = 999;

/// A database with the table's full 999 trip days, five employees over many months.
struct FullTripTable {
  // Must stay declared before the store, which opens a file in it and, destroyed in reverse order,
  // goes first.
  testing::TempDir dir;
  std::unique_ptr<Store> store = Store::open_database(dir.file("VELMOR.DAT"));

  FullTripTable() {
    store->in_transaction([&] {
      for (int n = 1; n <= kTrips; ++n) {
        ReiseRecord r;
        // Five consecutive numbers share a date (four for day 0). n = 999 gives day 199: tag "04",
        // month "08", year "90".
        const int day = n / 5;
        const std::string tag = std::to_string(101 + day % 28).substr(1);
        const std::string month = std::to_string(101 + day / 28 % 12).substr(1);
        const std::string year = std::to_string(190 + day / 336).substr(1);
        r.SATZNR = record_number_text(n);
        r.MJ = month + year;
        r.TAG = tag;
        r.NAME = "Mitarbeiter " + std::to_string(n % 5);
        r.DATUM = datum_from(r.MJ.view(), tag);
        r.VON = "0800";
        r.BIS = "1630";
        r.STD = Currency::from_double(8.5);
        r.KM = Currency::from_int(150);
        r.ZIEL = "Hamburg, Bremen";
        r.KUNDE = "Kunde " + std::to_string(n);
        store->insert_row(r);
      }
    });
  }
};

void BM_WalkInDatumIndexOrder(benchmark::State& state) {
  FullTripTable db;
  Store& store = *db.store;
  ReiseRecord r;
  for (auto _ : state) {
    int rows = 0;
    // Selecting the index again on each pass restarts the walk at the first row.
    for (store.set_index(Table::Reise, "DatumIndex"); !store.at_end(Table::Reise);
         store.move_next(Table::Reise)) {
      store.retrieve_row(r);
      ++rows;
    }
    if (rows != kTrips) state.SkipWithError("walk missed rows");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kTrips);
}
BENCHMARK(BM_WalkInDatumIndexOrder)->Unit(benchmark::kMillisecond);

void BM_SeekAndRetrieveOnSatzNrIndex(benchmark::State& state) {
  FullTripTable db;
  Store& store = *db.store;
  store.set_index(Table::Reise, "SatzNrIndex");
  ReiseRecord r;
  int n = 0;
  for (auto _ : state) {
    // Cycles through 1 to 999: after 999 comes 999 % 999 + 1 = 1.
    n = n % kTrips + 1;
    store.seek_equal(Table::Reise, record_number_text(n));
    store.retrieve_row(r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SeekAndRetrieveOnSatzNrIndex)->Unit(benchmark::kMicrosecond);

// The heaviest write path: deleting the first day and renumbering the 998 after it,
// in one transaction. Rolled back each time (so without its one commit).
void BM_DeleteAndRenumberAll(benchmark::State& state) {
  FullTripTable db;
  Store& store = *db.store;
  // A type of its own, so that the catch below lets real store errors through.
  struct Undo {};
  for (auto _ : state) {
    try {
      store.in_transaction([&] {
        store.set_index(Table::Reise, "SatzNrIndex");
        store.delete_row(Table::Reise);
        store.move_first(Table::Reise);
        const int n = store.row_count(Table::Reise);
        ReiseRecord r;
        // Rising order keeps numbers distinct: the row numbered k + 1 takes k, which the step
        // before has just freed.
        for (int k = 1; k <= n; ++k) {
          store.retrieve_row(r);
          r.SATZNR = record_number_text(k);
          store.update_row(r);
          store.move_next(Table::Reise);
        }
        throw Undo{};
      });
    } catch (const Undo&) {
    }
  }
}
BENCHMARK(BM_DeleteAndRenumberAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmor
