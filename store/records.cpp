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

std::string datum_from(std::string_view mj, std::string_view tag) {
  const std::string month_year = fixed_width(mj, 4);
  return month_year.substr(2, 2) + month_year.substr(0, 2) + fixed_width(tag, 2);
}

std::string datum_from_ttmmjj(std::string_view ttmmjj) {
  const std::string typed = fixed_width(ttmmjj, 6);
  return typed.substr(4, 2) + typed.substr(2, 2) + typed.substr(0, 2);
}

std::string datum_dotted(std::string_view jjmmtt) {
  const std::string d = fixed_width(jjmmtt, 6);
  return d.substr(4, 2) + "." + d.substr(2, 2) + "." + d.substr(0, 2);
}

}  // namespace velmor
