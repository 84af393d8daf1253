#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "ui/field_editor.h"
#include "ui/form.h"

namespace velmor {

/// The twelve fields of a trip day on the main screen, with their labels at column 4.
/// The change mask uses the same fields.
struct TripField {
  Field field;
  std::string_view label;  ///< UTF-8; converted where it is printed
  bool digits_only;
  bool beep_when_full;  ///< fields typed full stay silent
};

inline constexpr std::array<TripField, 12> kTripFields{{
    {{6, 18, 4}, "Monat/Jahr  :", true, false},
    {{8, 18, 25}, "Vor-/Zuname :", false, true},
    {{10, 18, 2}, "Reisetag    :", true, false},
    {{12, 18, 4}, "Uhrzeit von :", true, false},
    {{13, 18, 4}, "\"       bis :", true, false},
    {{15, 18, 5}, "gefahrene Km:", true, true},
    {{17, 18, 6}, "Km Anfang   :", true, true},
    {{18, 18, 6}, "\"    Ende   :", true, true},
    {{20, 18, 30}, "Reiseziele  :", false, true},
    {{22, 18, 30}, "Kunde       :", false, true},
    {{23, 18, 30}, "\"           :", false, true},
    {{24, 18, 20}, "Bemerkung   :", false, true},
}};

/// The editing rules of trip field n (1 to 12).
inline FieldRules trip_field_rules(int n) {
  const TripField& f = kTripFields[n - 1];
  return FieldRules{f.digits_only,
                    f.beep_when_full ? FieldRules::Full::StayAndBeep : FieldRules::Full::Stay,
                    FieldRules::Edge::Beep};
}

/// The twelve fields with their rules, as the form engine runs them.
inline std::vector<FormField> trip_form_fields() {
  std::vector<FormField> fields;
  for (int n = 1; n <= static_cast<int>(kTripFields.size()); ++n)
    fields.push_back({kTripFields[n - 1].field, trip_field_rules(n)});
  return fields;
}

}  // namespace velmor
