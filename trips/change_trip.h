#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/mask_context.h"

namespace velmor {

/// The SATZNR key for a typed record number: its number value rounded (halves to
/// the even number), right-aligned in three characters; nothing when it is not 1 to 999.
std::optional<std::string> record_number_key(std::string_view number_text);

/// "Satz ändern bzw. löschen": the trip day with the typed record number in twelve
/// fields, saved again with its hours, kilometres and allowance worked out anew, or
/// deleted with the remaining days renumbered 1 to n. Leaves SatzNrIndex current.
void change_trip(App& app, std::string_view number_text);

}  // namespace velmor
