#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/store.h"
#include "support/hot_journal.h"
#include "support/trip_days.h"
#include "text/cp437.h"

namespace velmor::testing {

/// Six trip days of two employees over the turn of the century, stored out of date order,
/// with what free texts can hold: a separator, quotes, a line break (stored by another
/// program: no mask types one), a formula's "=", a character beyond ASCII, empty fields.
inline std::vector<ReiseRecord> export_fixture_days() {
  ReiseRecord far_customer = trip_day(1, "930517");
  far_customer.ZIEL = "Koeln; Dom";
  far_customer.KUNDE = "Meier \"Eisen\" GmbH";
  far_customer.STD = Currency::from_ticks(126667);  // 12,67 rounded; the overview cuts to 12,66

  ReiseRecord colleague = trip_day(2, "930517", "Bernd Kurz");
  colleague.ZIEL = cp("Köln");
  colleague.DM = Currency::from_int(4600);

  ReiseRecord errand = trip_day(3, "930518");
  errand.DR = "DG";
  errand.DM = Currency::from_int(5);  // whole DM, as the rate mask takes the errand's amount
  errand.KMA = "";
  errand.KME = "";
  errand.KM = Currency::from_int(12);
  errand.STD = Currency::from_ticks(1250);  // 0,125 hours: halfway, away from zero
  errand.ZIEL = "=HYPERLINK(\"x\")";
  errand.KUNDE = "";
  errand.KUNDE1 = "";
  errand.BEMERK = "-Abzug";

  ReiseRecord absence = trip_day(4, "930519");
  absence.VON = "";
  absence.BIS = "";
  absence.STD = Currency();
  absence.KMA = "000000";
  absence.KME = "000000";
  absence.KM = Currency();
  absence.DM = Currency();
  absence.DR = "";
  absence.ZIEL = "";
  absence.KUNDE = "";
  absence.KUNDE1 = "";
  absence.BEMERK = "Urlaub";

  return {trip_day(17, "051224"), trip_day(5, "991231"), errand, colleague, far_customer, absence};
}

/// The remark of the first day as another program stored it: with a line break.
inline constexpr char kStoredRemark[] = "Zeile 1\nZeile 2";

/// VELMOR.DAT at path with the fixture's days.
inline void write_export_fixture(const std::string& path) {
  {
    auto store = Store::open_database(path);
    for (const ReiseRecord& day : export_fixture_days()) store->insert_row(day);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  exec_sql(db, std::string("UPDATE ReiseTable SET BEMERK = '") + kStoredRemark +
                   "' WHERE SATZNR = '  1'");
  sqlite3_close(db);
}

}  // namespace velmor::testing
