#pragma once
#include <string>
#include <string_view>

#include "ui/mask_context.h"

namespace velmor {

/// F2: period and name, then the statement (F1), the trip list (F2) or the customer
/// list (F3) on the printer; Esc leaves.
void print_menu(App& app);

/// The heading of a JJMMTT date's month, "Mai 93". For month digits other than 01 to
/// 12 the heading keeps the value it had.
void month_heading(std::string_view date, std::string& heading);

}  // namespace velmor
