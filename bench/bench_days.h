#pragma once
// The days the benchmarks measure with: the most the table can hold (999), of one
// employee, with every kind of line among them.
#include <string>
#include <vector>

#include "reports/report_input.h"
#include "store/records.h"
#include "text/currency.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {

inline std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

inline KSRecord rates() {
  KSRecord ks;
  ks.ST35 = 12, ks.ST28 = 10, ks.ST17 = 8, ks.ST10 = 6;
  ks.KS35 = Currency::from_int(4600), ks.KS28 = Currency::from_int(3100);
  ks.KS17 = Currency::from_int(2000), ks.KS10 = Currency::from_int(1000);
  ks.MINENTF = 20, ks.MINSTD = 5, ks.MINKM = 20, ks.DGDM = 5, ks.KMGELD = 42;
  return ks;
}

/// 999 distinct days of Anna Berger from January 1960 on, `per_month` days a month.
inline std::vector<ReiseRecord> days_999(int per_month = 28) {
  const int amounts[] = {4600, 3100, 2000, 1000, 5};
  const double hours[] = {13, 10.5, 9.5, 7.5, 9};
  std::vector<ReiseRecord> days;
  for (int i = 0; i < 999; ++i) {
    ReiseRecord r;
    r.SATZNR = record_number_text(i + 1);
    r.MJ = two_digits(i / per_month % 12 + 1) + two_digits(60 + i / (per_month * 12));
    r.TAG = two_digits(i % per_month + 1);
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

inline ReportInput input_999() {
  ANRecord an;
  an.ANNAME = "Anna Berger";
  AGRecord ag;
  ag.AGORT = "Bad Neuwald";
  return {rates(), ag, an, days_999(), "Januar 60", "Dezember 62"};
}

}  // namespace velmor
