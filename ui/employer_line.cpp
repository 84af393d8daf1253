/*
 * Prints the employer line in the main screen's colours; cp converts the literal, while the
 * record's title goes out as it is.
 */
#include "ui/employer_line.h"

#include "text/cp437.h"
#include "ui/palette.h"

namespace velmor {

void print_employer_line(Console& con, const AGRecord& employer) {
  set_colours(con, palette::kScreen);
  con.set_cursor(3, 27);
  con.print(cp("für ") + employer.AGTITEL.str());
}

}  // namespace velmor
