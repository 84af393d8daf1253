#pragma once
#include <string>
#include <string_view>

#include "store/records.h"
#include "ui/mask_context.h"

namespace velmor {

/// The selection criteria of the lists, in the form they are compared in.
struct TripCriteria {
  std::string start;  ///< JJMMTT
  std::string end;    ///< JJMMTT
  std::string name;   ///< 25 characters
  bool has_start = false;
  bool has_end = false;
  bool has_name = false;
};

/// The criteria from the texts typed into the three fields (dates as TTMMJJ). A
/// criterion is present when its text is greater than as many blanks.
TripCriteria trip_criteria(std::string_view start_typed, std::string_view end_typed,
                           std::string_view name_typed);

/// Whether a list shows the row: its date within the dates given (both included),
/// its name equal to the name given in all 25 characters.
bool trip_selected(const ReiseRecord& row, const TripCriteria& criteria);

/// F1 on the main screen: the criteria window and the three lists of trip days.
void show_trip_overview(App& app);

}  // namespace velmor
