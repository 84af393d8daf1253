// F5: the one row of allowance rates, hour thresholds, minimum distances and mileage rate.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "masterdata/mask_keys.h"
#include "masterdata/masks.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "ui/busy_file.h"
#include "ui/palette.h"

namespace velmor {
namespace {

constexpr FieldRules kRules{true, FieldRules::Full::Wrap, FieldRules::Edge::BeepToFirst};

/// A field and the KSTable column it edits, as a whole number (the rates in DM/100).
struct RateField {
  FormField form;
  std::int64_t (*get)(const KSRecord&);
  void (*set)(KSRecord&, std::int64_t);
};

template <auto Member>
constexpr RateField rate_field(Field field) {
  using T = std::remove_reference_t<decltype(KSRecord{}.*Member)>;
  if constexpr (std::is_same_v<T, Currency>)
    return {{field, kRules},
            [](const KSRecord& r) { return (r.*Member).ticks() / Currency::kScale; },
            [](KSRecord& r, std::int64_t v) { r.*Member = Currency::from_int(v); }};
  else
    return {{field, kRules},
            [](const KSRecord& r) { return static_cast<std::int64_t>(r.*Member); },
            [](KSRecord& r, std::int64_t v) { r.*Member = static_cast<std::int16_t>(v); }};
}

constexpr int kFieldCount = 13;
constexpr std::array<RateField, kFieldCount> kFields{{
    rate_field<&KSRecord::ST35>({11, 39, 2}),
    rate_field<&KSRecord::KS35>({11, 49, 4}),
    rate_field<&KSRecord::ST28>({12, 39, 2}),
    rate_field<&KSRecord::KS28>({12, 49, 4}),
    rate_field<&KSRecord::ST17>({13, 39, 2}),
    rate_field<&KSRecord::KS17>({13, 49, 4}),
    rate_field<&KSRecord::ST10>({14, 39, 2}),
    rate_field<&KSRecord::KS10>({14, 49, 4}),
    rate_field<&KSRecord::MINENTF>({15, 43, 2}),
    rate_field<&KSRecord::MINSTD>({17, 30, 2}),
    rate_field<&KSRecord::MINKM>({17, 57, 2}),
    rate_field<&KSRecord::DGDM>({17, 63, 4}),
    rate_field<&KSRecord::KMGELD>({19, 44, 2}),
}};

// The window's inner area starts at screen row 5, column 10.
constexpr int kRowOffset = 4, kColOffset = 9;

struct Label {
  int row;
  int col;  ///< 0: centred
  std::string_view text;
};

// The hour figures 12, 10, 8 and 6 stand where the hour fields are and are blanked with them.
constexpr std::array<Label, 10> kLabels{{
    {2, 0, "Kostensätze, Abwesenheits-Stunden, Mindest-Entfernung"},
    {3, 0, "und Km-Satz eingeben bzw. Ändern"},
    {5, 0, "Tagegeld-Berechnungstabelle"},
    {7, 13, "Abwesenheit über 12 Std. =      DM/100"},
    {8, 13, "\"           \"    10 Std. =      DM/100"},
    {9, 13, "\"           \"     8 Std. =      DM/100"},
    {10, 13, "\"           \"     6 Std. =      DM/100"},
    {11, 13, "Mindest-Entfernung =    Km"},
    {13, 2, "Abwesenheit länger    Std. Entfernung weniger    Km      DM"},
    {15, 0, "Kilometergeld =    DM/100"},
}};
constexpr std::array<int, 2> kSeparatorRows{4, 12};

/// Fails when field `larger` holds more than field `than`; the cursor goes to `larger`.
struct OrderCheck {
  int larger;
  int than;
  std::string_view message;
};

constexpr std::string_view kRateOrder = "kleinerer Satz muß immer vor größerem liegen";
constexpr std::string_view kHourOrder = "Reihenfolge der Stunden-Angabe überprüfen";
constexpr std::array<OrderCheck, 7> kChecks{{
    {4, 2, kRateOrder},
    {6, 4, kRateOrder},
    {8, 6, kRateOrder},
    {3, 1, kHourOrder},
    {5, 3, kHourOrder},
    {7, 5, kHourOrder},
    {11, 9, "Km-Angabe für DG kann nicht größer sein als für DR"},
}};

using Texts = std::array<std::string, kFieldCount>;

void open_window(App& app) {
  app.win.win_open(1, {.row1 = 5, .col1 = 10, .row2 = 20, .col2 = 70, .border = 1});
  for (const Label& l : kLabels) {
    if (l.col == 0) {
      app.win.win_locate(l.row, 1);
      app.win.win_print(4, cp(l.text));
    } else {
      app.win.win_locate(l.row, l.col);
      app.win.win_print(2, cp(l.text));
    }
  }
  for (int row : kSeparatorRows) app.win.win_line(row);
  set_colours(app.con, palette::kWindowText);
  for (const RateField& f : kFields) paint_field(app.con, f.form.field, "");
}

/// Puts the stored row on the mask (a new, empty table gets its row of zeros) and
/// returns the field texts it shows.
Texts show_stored_row(App& app) {
  if (read_or_insert_only_row(app.store, Table::KS, app.rec.ks)) {
    app.win.win_colour(palette::kWindowText);
    // Printed one column left of the field, so the digits fill it from its first column.
    for (const RateField& f : kFields) {
      app.win.win_locate(f.form.field.row - kRowOffset, f.form.field.col - 1 - kColOffset);
      app.win.win_print(2, plain_number(f.get(app.rec.ks)));
    }
  }
  return shown_texts(app.con, kFields);
}

void derive_row(const Texts& texts, KSRecord& row) {
  for (int i = 0; i < kFieldCount; ++i)
    kFields[i].set(row, static_cast<std::int64_t>(number_value(texts[i])));
}

/// Every value above 0 is shown again with leading zeros ("05", "0800").
void show_with_leading_zeros(Console& con, const KSRecord& row) {
  set_colours(con, palette::kWindowText);
  for (const RateField& f : kFields) {
    std::int64_t v = f.get(row);
    if (v > 0)
      paint_field(con, f.form.field,
                  patterned(static_cast<double>(v), std::string(f.form.field.len, '0')));
  }
}

std::optional<OrderCheck> first_failed_check(const KSRecord& row) {
  for (const OrderCheck& c : kChecks)
    if (kFields[c.larger - 1].get(row) > kFields[c.than - 1].get(row)) return c;
  return std::nullopt;
}

void store_row(App& app, const Texts& texts) {
  app.store.move_first(Table::KS);
  app.store.retrieve_row(app.rec.ks);
  derive_row(texts, app.rec.ks);
  app.store.update_row(app.rec.ks);
}

/// The row buffer follows the texts of the fields; Enter in the last field stores it.
FormStep leave(App& app, Texts& texts, const Leaving& l) {
  texts[l.from - 1] = field_text(app.con, kFields[l.from - 1].form.field);
  derive_row(texts, app.rec.ks);
  // Up goes back unchecked, so that a wrong value can be reached and mended.
  if (l.move == Move::Previous) return FormStep::enter(l.to);
  show_with_leading_zeros(app.con, app.rec.ks);
  if (std::optional<OrderCheck> failed = first_failed_check(app.rec.ks)) {
    app.win.show_message(cp(failed->message));
    return FormStep::enter(failed->larger);
  }
  if (!l.key.is(key::Enter) || l.from != kFieldCount) return FormStep::enter(l.to);
  if (!saved_unless_given_up([&] { store_row(app, texts); })) return FormStep::enter(l.from);
  app.win.win_close(1);
  return FormStep::close();
}

}  // namespace

void rate_mask(App& app) {
  open_window(app);
  Texts texts = show_stored_row(app);
  run_form(app.con, {.fields = form_fields(kFields),
                     .colours = palette::kWindowText,
                     .leave = [&](const Leaving& l) { return leave(app, texts, l); },
                     .escape = [&] { app.win.win_close(1); }});
}

}  // namespace velmor
