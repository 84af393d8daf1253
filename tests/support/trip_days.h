#pragma once
#include <string>
#include <string_view>

#include "store/records.h"
#include "text/dates.h"

namespace velmor::testing {

/// A trip day dated JJMMTT: 08:00 to 16:30 (8.5 hours), readings 012000 to 012150
/// (150 km), a "DR" day to Koeln for a customer of two lines.
inline ReiseRecord trip_day(int number, std::string_view datum,
                            std::string_view name = "Anna Berg") {
  ReiseRecord r;
  r.SATZNR = record_number_text(number);
  r.DATUM = datum;
  r.MJ = rearranged(datum, kStoredDate, kMonthYear);
  r.TAG = rearranged(datum, kStoredDate, "TT");
  r.NAME = name;
  r.VON = "0800";
  r.BIS = "1630";
  r.STD = Currency::from_double(8.5);
  r.KMA = "012000";
  r.KME = "012150";
  r.KM = Currency::from_int(150);
  r.DM = Currency::from_int(2400);
  r.DR = "DR";
  r.ZIEL = "Koeln";
  r.KUNDE = "Meier GmbH";
  r.KUNDE1 = "Lager Nord";
  return r;
}

/// JJMMTT of the k-th day (from 1) of a long table: 28 days a month, 12 months a year.
inline std::string rising_datum(int k, int first_year = 90) {
  const int i = k - 1, day = 1 + i % 28, month = 1 + i / 28 % 12, year = first_year + i / 336;
  const auto two = [](int n) { return std::string{char('0' + n / 10 % 10), char('0' + n % 10)}; };
  return two(year) + two(month) + two(day);
}

}  // namespace velmor::testing
