/*
 * Holds two independent helpers for the shared records: one blanks a day in memory without
 * printing or storing it, the other prints the employer line.
 */
#include "ui/shared_records.h"

#include "text/cp437.h"
#include "ui/palette.h"

namespace velmor {

// Fields not named here keep their values, so a new field for typed or computed data has to be
// added to this list.
void clear_day(ReiseRecord& day) {
  day.VON.clear();
  day.BIS.clear();
  day.KMA.clear();
  day.KME.clear();
  day.ZIEL.clear();
  day.KUNDE.clear();
  day.KUNDE1.clear();
  day.DATUM.clear();
  day.BEMERK.clear();
  day.STD = Currency();
  day.KM = Currency();
}

void print_employer_line(Console& con, const AGRecord& employer) {
  set_colours(con, palette::kScreen);
  con.set_cursor(3, 27);
  con.print(cp("für ") + employer.AGTITEL.str());
}

}  // namespace velmor
