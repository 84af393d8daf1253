#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "text/formats.h"
#include "ui/field_editor.h"
#include "ui/form.h"
#include "ui/palette.h"

namespace velmor {

/// How a trip field shows its column of the trip record, and how its text sets it.
struct TripColumn {
  std::string (*shown)(const ReiseRecord&);
  void (*set)(ReiseRecord&, std::string_view text);
};

template <auto Member>
constexpr TripColumn trip_text_column() {
  return {[](const ReiseRecord& r) { return (r.*Member).str(); },
          [](ReiseRecord& r, std::string_view text) { r.*Member = text; }};
}

/// The day is kept with two digits.
inline constexpr TripColumn kDayColumn{
    [](const ReiseRecord& r) { return r.TAG.str(); },
    [](ReiseRecord& r, std::string_view text) { r.TAG = patterned(number_value(text), "0#"); }};

/// The kilometres driven show as a trimmed plain number.
inline constexpr TripColumn kKilometreColumn{
    [](const ReiseRecord& r) { return plain_number_trimmed(r.KM); },
    [](ReiseRecord& r, std::string_view text) {
      r.KM = Currency::from_double(number_value(text));
    }};

/// The twelve fields of a trip day on the main screen, with their labels at column 4
/// and their columns of the trip record. The change mask uses the same fields.
struct TripField {
  Field field;
  std::string_view label;  ///< UTF-8; converted where it is printed
  bool digits_only;
  bool beep_when_full;  ///< fields typed full stay silent
  TripColumn column;
};

inline constexpr std::array<TripField, 12> kTripFields{{
    {{6, 18, 4}, "Monat/Jahr  :", true, false, trip_text_column<&ReiseRecord::MJ>()},
    {{8, 18, 25}, "Vor-/Zuname :", false, true, trip_text_column<&ReiseRecord::NAME>()},
    {{10, 18, 2}, "Reisetag    :", true, false, kDayColumn},
    {{12, 18, 4}, "Uhrzeit von :", true, false, trip_text_column<&ReiseRecord::VON>()},
    {{13, 18, 4}, "\"       bis :", true, false, trip_text_column<&ReiseRecord::BIS>()},
    {{15, 18, 5}, "gefahrene Km:", true, true, kKilometreColumn},
    {{17, 18, 6}, "Km Anfang   :", true, true, trip_text_column<&ReiseRecord::KMA>()},
    {{18, 18, 6}, "\"    Ende   :", true, true, trip_text_column<&ReiseRecord::KME>()},
    {{20, 18, 30}, "Reiseziele  :", false, true, trip_text_column<&ReiseRecord::ZIEL>()},
    {{22, 18, 30}, "Kunde       :", false, true, trip_text_column<&ReiseRecord::KUNDE>()},
    {{23, 18, 30}, "\"           :", false, true, trip_text_column<&ReiseRecord::KUNDE1>()},
    {{24, 18, 20}, "Bemerkung   :", false, true, trip_text_column<&ReiseRecord::BEMERK>()},
}};

/// Trip field n (1 to 12) blanked and showing its column of the day, in these colours:
/// how both trip masks mark the current field and unmark the one left.
inline void paint_trip_field(Console& con, const ReiseRecord& day, int n, Colours colours) {
  set_colours(con, colours);
  paint_field(con, kTripFields[n - 1].field, kTripFields[n - 1].column.shown(day));
}

/// The editing rules of trip field n (1 to 12).
inline FieldRules trip_field_rules(int n) {
  const TripField& f = kTripFields[n - 1];
  return FieldRules{f.digits_only,
                    f.beep_when_full ? FieldRules::Full::StayAndBeep : FieldRules::Full::Stay,
                    FieldRules::Edge::Beep};
}

/// The twelve fields as the main screen types in them; the main screen lets through
/// only keys that edit or move. The change mask runs the same fields in its own colours.
inline Form trip_form() {
  Form form{.colours = palette::kCurrentTripField, .refused = Refused::Beep};
  for (int n = 1; n <= static_cast<int>(kTripFields.size()); ++n)
    form.fields.push_back({kTripFields[n - 1].field, trip_field_rules(n)});
  return form;
}

}  // namespace velmor
