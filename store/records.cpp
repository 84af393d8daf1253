#include "store/records.h"

#include <stdexcept>

#include "text/formats.h"

namespace velmor {

std::string record_number_text(int number) {
  // Three characters hold 1 to 999; a wider number would be cut into another row's number.
  if (number < 0 || number > 999)
    throw std::out_of_range("record number " + std::to_string(number) +
                            " needs more than 3 digits");
  return right_aligned(std::to_string(number), 3);
}

void clear_day(ReiseRecord& day) {
  day.VON.clear();
  day.BIS.clear();
  day.KMA.clear();
  day.KME.clear();
  day.ZIEL.clear();
  day.KUNDE.clear();
  day.KUNDE1.clear();
  day.DATUM.clear();
  day.BEMERK.clear();
  day.STD = Currency();
  day.KM = Currency();
}

}  // namespace velmor
