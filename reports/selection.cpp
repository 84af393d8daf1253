#include "reports/selection.h"

namespace velmor {

std::vector<ReiseRecord> select_days(Store& store, ReiseRecord& current, std::string_view from_date,
                                     std::string_view to_date, const FixedText<25>& name) {
  std::vector<ReiseRecord> days;
  // One transaction: the file is locked once for the scan, not at every row.
  store.in_transaction([&] {
    store.set_index(Table::Reise, "DatumIndex");
    store.move_first(Table::Reise);
    while (!store.at_end(Table::Reise)) {
      store.retrieve_row(current);
      const std::string_view datum = current.DATUM;
      if (current.NAME == name && from_date <= datum && datum <= to_date) days.push_back(current);
      store.move_next(Table::Reise);
    }
  });
  return days;
}

}  // namespace velmor
