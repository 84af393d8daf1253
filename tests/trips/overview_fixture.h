#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/example_rates.h"
#include "support/screen_text.h"
#include "support/test_app.h"
#include "support/trip_days.h"
#include "text/cp437.h"
#include "text/formats.h"

namespace velmor {
/// Currency in test failures as its plain number text.
inline void PrintTo(Currency c, std::ostream* os) {
  *os << plain_number(c);
}
}  // namespace velmor

namespace velmor::testing {

/// A test application whose ReiseTable is read back in record number order.
struct TripsApp : TestApp {
  TripsApp() { store().insert_row(example_rates()); }

  void seed(const ReiseRecord& r) { store().insert_row(r); }
  /// The screen as shown at the i-th pause of the script.
  const ScreenModel& shown(std::size_t i) const { return term.shown_at_pause.at(i); }
  /// Days 1 to n, one a day from 1 May 1993 on, 28 days a month.
  void seed_days(int n, std::string_view name = "Anna Berg") {
    for (int k = 1; k <= n; ++k) seed(trip_day(k, datum_of(k), name));
  }
  /// From 1 May 1993 on: the 29th day is 1 June.
  static std::string datum_of(int k) { return rising_datum(k + 4 * 28, 93); }

  std::vector<ReiseRecord> rows_by_number() {
    std::vector<ReiseRecord> rows;
    store().set_index(Table::Reise, "SatzNrIndex");
    for (store().move_first(Table::Reise); !store().at_end(Table::Reise);
         store().move_next(Table::Reise)) {
      ReiseRecord r;
      store().retrieve_row(r);
      rows.push_back(r);
    }
    return rows;
  }
  ReiseRecord row(int number) {
    for (const ReiseRecord& r : rows_by_number())
      if (r.SATZNR.view() == record_number_text(number)) return r;
    ADD_FAILURE() << "no row " << number;
    return {};
  }
};

/// The text of a screen as shown at some moment, code page 437.
inline std::string text_of(const ScreenModel& s, int row, int col, int len) {
  std::string t;
  for (int c = col; c < col + len; ++c) t += static_cast<char>(s.at(row, c).ch);
  return t;
}

}  // namespace velmor::testing
