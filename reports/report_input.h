#pragma once
#include <string>
#include <vector>

#include "store/records.h"

namespace velmor {

/// What the print menu prepares for a report: the master rows it read, the selected
/// days of one employee in date order, and the month headings of the period.
struct ReportInput {
  KSRecord rates;
  AGRecord employer;
  ANRecord employee;
  std::vector<ReiseRecord> days;
  std::string from_heading;  ///< "Mai 93"
  std::string to_heading;
};

}  // namespace velmor
