#pragma once
#include "store/records.h"
#include "terminal/console.h"

namespace velmor {

// What more than one mask does with the shared records.

/// Blanks what a day was typed with and what was worked out from it. Its month/year,
/// name and day stay, and so do its number, allowance and kind.
void clear_day(ReiseRecord& day);

/// Row 3 of the main screen from column 27: "für " and the employer's title as the
/// record holds it, in the main screen's colours.
void print_employer_line(Console& con, const AGRecord& employer);

}  // namespace velmor
