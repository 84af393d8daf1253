// F4: the employer's one row; the statement prints it, the main screen heads with its title.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "masterdata/mask_keys.h"
#include "masterdata/masks.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "ui/busy_file.h"
#include "ui/employer_line.h"
#include "ui/palette.h"

namespace velmor {
namespace {

struct EmployerField {
  FormField form;
  std::string_view label;
  TextMember<AGRecord> column;
};

// The mask shows the street before the postcode; the columns are taken by name.
constexpr int kFieldCount = 9;
constexpr std::array<EmployerField, kFieldCount> kFields{{
    {text_field(5, 6), "Anrede   :", text_member<&AGRecord::AGANREDE>()},
    {text_field(7, 25), "Titel    :", text_member<&AGRecord::AGTITEL>()},
    {text_field(9, 25), "Zusatz   :", text_member<&AGRecord::AGZUSATZ>()},
    {text_field(11, 25), "Name     :", text_member<&AGRecord::AGNAME>()},
    {text_field(13, 25), "Strasse  :", text_member<&AGRecord::AGSTRASSE>()},
    {postcode_field(15), "Plz      :", text_member<&AGRecord::AGPLZ>()},
    {text_field(17, 25), "Ort      :", text_member<&AGRecord::AGORT>()},
    {text_field(19, 25), "Finanzamt:", text_member<&AGRecord::AGFIAMT>()},
    {postcode_field(21), "Plz      :", text_member<&AGRecord::AGFIPLZ>()},
}};

// The window's inner area starts at screen row 4, column 17; the fields stand on a black band.
constexpr int kRowOffset = 3, kColOffset = 16;
constexpr int kBlockTop = 5, kBlockBottom = 21, kBlockCol = 30, kBlockWidth = 25;

using Texts = std::array<std::string, kFieldCount>;

void open_window(App& app) {
  app.win.win_open(1, {.row1 = 4, .col1 = 17, .row2 = 22, .col2 = 56});
  for (const EmployerField& f : kFields) {
    app.win.win_locate(f.form.field.row - kRowOffset, 3);
    app.win.win_print(2, cp(f.label));
  }
  set_colours(app.con, palette::kField);
  for (int row = kBlockTop; row <= kBlockBottom; ++row) {
    app.con.set_cursor(row, kBlockCol);
    app.con.print(std::string(kBlockWidth, ' '));
  }
}

/// Puts the stored row on the mask (a new, empty table gets its blank row) and
/// returns the field texts it shows.
Texts show_stored_row(App& app) {
  if (read_or_insert_only_row(app.store, Table::AG, app.rec.ag)) {
    app.win.win_colour(palette::kField);
    for (const EmployerField& f : kFields) {
      app.win.win_locate(f.form.field.row - kRowOffset, f.form.field.col - kColOffset);
      app.win.win_print(2, f.column.get(app.rec.ag));
    }
  }
  return shown_texts(app.con, kFields);
}

/// Either both postcodes are empty, or the one whose field is left has five digits.
bool postcode_refused(const AGRecord& row, const EmployerField& left) {
  if (!is_postcode(left.form) || (row.AGPLZ.blank() && row.AGFIPLZ.blank())) return false;
  return contains_blank(left.column.get(row));
}

/// After the window has closed, row 3 of the main screen shows the title as the row
/// buffer holds it, also a blank one.
void close(App& app) {
  app.win.win_close(1);
  print_employer_line(app.con, app.rec.ag);
}

void take_texts(App& app, const Texts& texts) {
  for (int i = 0; i < kFieldCount; ++i) kFields[i].column.set(app.rec.ag, texts[i]);
}

/// The row buffer follows the texts of the fields; Enter in the last field stores it.
FormStep leave(App& app, Texts& texts, const Leaving& l) {
  texts[l.from - 1] = field_text(app.con, kFields[l.from - 1].form.field);
  take_texts(app, texts);
  // Up included: no postcode field is left short.
  if (postcode_refused(app.rec.ag, kFields[l.from - 1])) {
    app.win.show_message(cp("Postleitzahl muß 5stellig sein"));
    return FormStep::enter(l.from);
  }
  if (!l.key.is(key::Enter) || l.from != kFieldCount) return FormStep::enter(l.to);
  if (!saved_unless_given_up([&] {
        app.store.move_first(Table::AG);
        app.store.retrieve_row(app.rec.ag);
        take_texts(app, texts);
        app.store.update_row(app.rec.ag);
      }))
    return FormStep::enter(l.from);
  close(app);
  return FormStep::close();
}

}  // namespace

void employer_mask(App& app) {
  open_window(app);
  Texts texts = show_stored_row(app);
  run_form(app.con, {.fields = form_fields(kFields),
                     .colours = palette::kField,
                     .leave = [&](const Leaving& l) { return leave(app, texts, l); },
                     .escape = [&] { close(app); }});
}

}  // namespace velmor
