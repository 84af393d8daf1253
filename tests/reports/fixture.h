/*
 * Builds one small, fixed set of master rows and trip days that the report tests share, so that
 * each printed page can be compared with a stored one. Each FixtureDay is turned into a
 * ReiseRecord by day_of, which converts text to code page 437 and derives the date. seed_fixture
 * then puts the master rows and the days into a store, and a test calls it before it opens the
 * print menu.
 */
#pragma once
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store.h"
#include "text/cp437.h"
#include "text/dates.h"

namespace velmor::testing {

// One small month: May 1993 of Anna Berger, with a day in April and one in June
// around it, and a day of Bernd Krüger in between. Thresholds 6, 8, 10 and 12 hours.

inline KSRecord fixture_rates() {
  // Each ST threshold in hours goes with the KS amount of the same number, and a day must be
  // longer than the threshold: 10.5 hours pass 10 but not 12 and give 3100, while exactly 12 hours
  // also give 3100. The DM values in kFixtureDays follow these amounts, so change both together:
  // with all four amounts changed, a statement finds no day to settle.
  KSRecord ks;
  ks.ST35 = 12;
  ks.KS35 = Currency::from_int(4600);
  ks.ST28 = 10;
  ks.KS28 = Currency::from_int(3100);
  ks.ST17 = 8;
  ks.KS17 = Currency::from_int(2000);
  ks.ST10 = 6;
  ks.KS10 = Currency::from_int(1000);
  ks.MINENTF = 20;
  ks.MINSTD = 5;
  ks.MINKM = 20;
  ks.DGDM = 5;
  ks.KMGELD = 42;
  return ks;
}

inline AGRecord fixture_employer() {
  AGRecord ag;
  ag.AGANREDE = "Firma";
  // Only texts with letters outside ASCII need cp(); ASCII reads the same in UTF-8 and code page
  // 437.
  ag.AGTITEL = cp("Ingenieurbüro Kessler");
  ag.AGZUSATZ = "Mess- und Regeltechnik";
  ag.AGNAME = "Inh. W. Kessler";
  ag.AGPLZ = "54321";
  ag.AGSTRASSE = cp("Hauptstraße 12");
  ag.AGORT = "Bad Neuwald";
  ag.AGFIAMT = "Bad Neuwald";
  ag.AGFIPLZ = "54320";
  return ag;
}

inline ANRecord fixture_anna() {
  ANRecord an;
  an.ANNAME = "Anna Berger";
  an.ANSTRASSE = "Lindenweg 3";
  an.ANPLZ = "54322";
  an.ANORT = cp("Altdörfchen");
  an.ANFIAMT = "Bad Neuwald";
  an.ANFIPLZ = "54320";
  return an;
}

inline ANRecord fixture_bernd() {
  ANRecord an;
  an.ANNAME = cp("Bernd Krüger");
  an.ANSTRASSE = "Am Markt 1";
  an.ANPLZ = "54321";
  an.ANORT = "Bad Neuwald";
  an.ANFIAMT = "Bad Neuwald";
  an.ANFIPLZ = "54320";
  return an;
}

/// A day as the entry mask saves it: hours, kilometres and allowance already computed.
struct FixtureDay {
  // These are views, so the texts must outlive the FixtureDay; the literals in kFixtureDays do.
  std::string_view name;  ///< UTF-8
  std::string_view mj, tag, von, bis;
  double hours, km;
  int dm;
  std::string_view dr, ziel, kunde, kunde1, bemerk;  ///< UTF-8
};

inline ReiseRecord day_of(const FixtureDay& d) {
  ReiseRecord r;
  r.MJ = d.mj;
  r.NAME = cp(d.name);
  r.TAG = d.tag;
  r.VON = d.von;
  r.BIS = d.bis;
  r.STD = Currency::from_double(d.hours);
  r.KM = Currency::from_double(d.km);
  r.DM = Currency::from_int(d.dm);
  r.ZIEL = cp(d.ziel);
  r.KUNDE = cp(d.kunde);
  r.KUNDE1 = cp(d.kunde1);
  // Derived from the same mj and tag as above, so the date cannot disagree with MJ and TAG.
  r.DATUM = datum_from(d.mj, d.tag);
  // Copied without cp(), which holds as long as the marks stay ASCII, like "DR", "DG" or empty
  // here.
  r.DR = d.dr;
  r.BEMERK = cp(d.bemerk);
  return r;
}

// In the order they were typed, which is not the date order.
inline const std::vector<FixtureDay> kFixtureDays{
    {"Anna Berger", "0593", "12", "0700", "1630", 9.5, 120, 2000, "DR", "Mainz", "Druckerei Vogt",
     "", ""},
    {"Anna Berger", "0593", "03", "0730", "1800", 10.5, 180, 3100, "DR", "Koblenz",
     "Firma Hamm GmbH", "Werk II", ""},
    {"Anna Berger", "0593", "04", "0800", "2100", 13, 480, 4600, "DR", "Frankfurt Messe",
     "Messe Frankfurt", "Halle 5", ""},
    {"Anna Berger", "0493", "30", "0800", "2100", 13, 300, 4600, "DR", "Trier", "Stadtwerke Trier",
     "", ""},
    {"Bernd Krüger", "0593", "05", "0800", "1800", 10, 100, 2000, "DR", "Köln", "Kunde Bernd", "",
     ""},
    {"Anna Berger", "0593", "05", "0800", "1530", 7.5, 60, 1000, "DR", "Wittlich",
     "Autohaus Schäfer", "Herrn Roth", ""},
    {"Anna Berger", "0593", "06", "0800", "1700", 9, 15, 5, "DG", "Neuwald Stadtwerke",
     "Stadtwerke Neuwald", "", ""},
    {"Anna Berger", "0593", "10", "", "", 0, 0, 0, "", "", "", "", "Urlaub"},
    {"Anna Berger", "0593", "11", "", "", 0, 0, 0, "", "", "", "", "krank"},
    {"Anna Berger", "0593", "13", "0700", "1900", 12, 310, 3100, "DR", "Saarbrücken",
     "Hütte Dillingen", "Einkauf", ""},
    {"Anna Berger", "0693", "01", "0600", "1900", 13, 1400, 4600, "DR", "Hamburg", "Werft Blohm",
     "Abt. Technik", ""},
};

/// Inserts rates, employer, both employees and the days, numbered in insertion order.
inline void seed_fixture(Store& store) {
  store.insert_row(fixture_rates());
  store.insert_row(fixture_employer());
  store.insert_row(fixture_anna());
  store.insert_row(fixture_bernd());
  int number = 0;
  for (const FixtureDay& d : kFixtureDays) {
    ReiseRecord r = day_of(d);
    // Counts from 1, so the June day, eleventh in the list, becomes " 11", which a menu test
    // expects. A day added before it shifts that number.
    r.SATZNR = record_number_text(++number);
    store.insert_row(r);
  }
}

}  // namespace velmor::testing
