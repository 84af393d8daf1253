#pragma once
#include <string>
#include <string_view>

#include "reports/layout.h"
#include "reports/report_input.h"
#include "store/records.h"
#include "ui/printer.h"

namespace velmor {

/// A day on leave or sick: its remark is exactly "Urlaub" or "krank".
bool is_absence_day(const ReiseRecord& day);

/// The trip list of one month: employer, employee, one line per day, the total of
/// the kilometres, and place, date and signature lines, ending in a form feed.
PrintedLines trip_list_lines(const ReportInput& input);

/// The customers of the trip days of one month, one line each; absence days are left out.
PrintedLines customer_list_lines(const ReportInput& input);

}  // namespace velmor
