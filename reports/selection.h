#pragma once
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store.h"

namespace velmor {

/// The days of one employee from `from_date` to `to_date` (JJMMTT, compared as text,
/// both included), in DatumIndex order. The name must match in all 25 characters.
/// Scans the whole table through the shared trip record, which is left holding the
/// last row of the table; DatumIndex stays the table's current index.
std::vector<ReiseRecord> select_days(Store& store, ReiseRecord& current, std::string_view from_date,
                                     std::string_view to_date, const FixedText<25>& name);

}  // namespace velmor
