#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp437.h"
#include "core/formats.h"
#include "support/test_app.h"

namespace velmor {
/// Currency in test failures as its plain number text.
inline void PrintTo(Currency c, std::ostream* os) {
  *os << plain_number(c);
}
}  // namespace velmor

namespace velmor::testing {

/// A trip day dated JJMMTT: 08:00 to 16:30 (8.5 hours), readings 012000 to 012150.
inline ReiseRecord trip_day(int number, std::string_view datum,
                            std::string_view name = "Anna Berg") {
  ReiseRecord r;
  r.SATZNR = record_number_text(number);
  r.DATUM = datum;
  r.MJ = std::string(datum.substr(2, 2)) + std::string(datum.substr(0, 2));
  r.TAG = datum.substr(4, 2);
  r.NAME = name;
  r.VON = "0800";
  r.BIS = "1630";
  r.STD = Currency::from_double(8.5);
  r.KMA = "012000";
  r.KME = "012150";
  r.KM = Currency::from_int(150);
  r.DM = Currency::from_int(1000);
  r.DR = "DR";
  r.ZIEL = "Koeln";
  r.KUNDE = "Meier GmbH";
  r.KUNDE1 = "Lager Nord";
  return r;
}

/// Thresholds 6, 8, 10 and 12 hours, MINENTF 20 km; a "DG" day: more than 5 hours,
/// under 20 km, 5 DM.
inline KSRecord rate_row() {
  KSRecord k;
  k.ST10 = 6;
  k.KS10 = Currency::from_int(600);
  k.ST17 = 8;
  k.KS17 = Currency::from_int(1200);
  k.ST28 = 10;
  k.KS28 = Currency::from_int(2400);
  k.ST35 = 12;
  k.KS35 = Currency::from_int(4600);
  k.MINENTF = 20;
  k.MINSTD = 5;
  k.MINKM = 20;
  k.DGDM = 5;
  k.KMGELD = 42;
  return k;
}

/// A test application whose ReiseTable is read back in record number order.
struct TripsApp : TestApp {
  TripsApp() { store().insert_row(rate_row()); }

  void seed(const ReiseRecord& r) { store().insert_row(r); }
  /// The screen as shown at the i-th pause of the script.
  const ScreenModel& shown(std::size_t i) const { return term.shown_at_pause.at(i); }
  /// Days 1 to n, one a day from 1 May 1993 on (the 31st and on in June and later).
  void seed_days(int n, std::string_view name = "Anna Berg") {
    for (int k = 1; k <= n; ++k) seed(trip_day(k, datum_of(k), name));
  }
  static std::string datum_of(int k) {
    const int month = 5 + (k - 1) / 28, day = 1 + (k - 1) % 28;
    return "93" + two_digits(month) + two_digits(day);
  }
  static std::string two_digits(int n) {
    return std::string{char('0' + n / 10 % 10), char('0' + n % 10)};
  }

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

inline bool shows(const ScreenModel& s, std::string_view cp437) {
  for (int r = 1; r <= kRows; ++r)
    if (text_of(s, r, 1, kCols).find(cp437) != std::string::npos) return true;
  return false;
}

}  // namespace velmor::testing
