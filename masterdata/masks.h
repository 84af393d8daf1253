#pragma once
#include "ui/mask_context.h"

namespace velmor {

/// F4: the employer's row of AGTable; afterwards row 3 of the main screen shows its title.
void employer_mask(App& app);
/// F5: the allowance-rate row of KSTable.
void rate_mask(App& app);
/// F6: adds employees to ANTable, pages through them, changes or deletes the one shown.
void employee_mask(App& app);
/// F8: what the program is; stays until dismissed.
void info_window(App& app);

}  // namespace velmor
