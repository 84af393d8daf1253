#pragma once
#include "store/records.h"
#include "terminal/console.h"

namespace velmor {

/// Row 3 of the main screen from column 27: "für " and the employer's title as the
/// record holds it, in the main screen's colours. The main screen and the employer mask
/// both show it.
void print_employer_line(Console& con, const AGRecord& employer);

}  // namespace velmor
