// F6: employees are added here, paged through, changed and deleted; the trip entry
// accepts only names stored here.
#include <array>
#include <string>
#include <string_view>

#include "masterdata/mask_keys.h"
#include "masterdata/masks.h"
#include "text/cp437.h"
#include "text/formats.h"
#include "ui/busy_file.h"
#include "ui/palette.h"

namespace velmor {
namespace {

struct EmployeeField {
  FormField form;
  std::string_view label;
  TextMember<ANRecord> column;
  std::string_view blank_message;
};

constexpr int kFieldCount = 6;
constexpr std::array<EmployeeField, kFieldCount> kFields{{
    {text_field(9, 25), "Name     :", text_member<&ANRecord::ANNAME>(), "Name eingeben"},
    {text_field(11, 25), "Strasse  :", text_member<&ANRecord::ANSTRASSE>(), "Straße eingeben"},
    {postcode_field(13), "Plz      :", text_member<&ANRecord::ANPLZ>(), "Plz eingeben"},
    {text_field(15, 25), "Ort      :", text_member<&ANRecord::ANORT>(), "Ort eingeben"},
    {text_field(17, 25), "Finanzamt:", text_member<&ANRecord::ANFIAMT>(), "Finanzamt eingeben"},
    {postcode_field(19), "Plz      :", text_member<&ANRecord::ANFIPLZ>(), "Plz eingeben"},
}};

// The fields stand on one black band, rows 9 to 19, columns 30 to 54.
constexpr int kBlockTop = 9, kBlockBottom = 19, kBlockCol = 30, kBlockWidth = 25;

class EmployeeMask {
 public:
  explicit EmployeeMask(App& app) : app_(app), con_(app.con), store_(app.store) {}
  void run();

 private:
  enum class Mode { New, Shown };

  void open_window();
  void blank_fields();
  void show_current_row();
  void page(bool forward);
  /// PgUp and PgDn page through the stored employees.
  std::optional<FormStep> page_key(int current, Key k);
  void close();
  /// Reads field n back from the screen into the row buffer; checked, a failed check
  /// is reported and makes field n current. False when it failed.
  bool leave(int n, bool checked);
  /// Enter, Down, Up, Home or End in a field: the field that becomes current.
  FormStep leave_field(const Leaving& l);
  void enter_in_last_field();
  void confirm_shown_row();
  /// Insert, update or delete; a name already stored is refused. True when it was
  /// stored; given up on the question, the fields stay as they were typed.
  template <class Write>
  bool write_row(Write write);
  void start_new();

  App& app_;
  Console& con_;
  Store& store_;
  std::array<std::string, kFieldCount> texts_;
  int current_ = 1;
  Mode mode_ = Mode::New;
};

void EmployeeMask::open_window() {
  if (store_.row_count(Table::AN) > 0) store_.move_first(Table::AN);
  app_.win.win_open(1, {.row1 = 8, .col1 = 17, .row2 = 21, .col2 = 56});
  set_colours(con_, palette::kWindowText);
  con_.set_cursor(7, 26);
  con_.print(" Arbeitnehmer-Angaben ");
  for (int i = 0; i < kFieldCount; ++i) {
    app_.win.win_locate(2 * (i + 1), 3);
    app_.win.win_print(2, cp(kFields[i].label));
  }
  set_colours(con_, palette::kWindowText);
  con_.set_cursor(21, 19);
  con_.print("Bild-Auf/Bild-Ab = Anzeigen");
  app_.win.win_line(13);
  blank_fields();
}

void EmployeeMask::blank_fields() {
  set_colours(con_, palette::kField);
  for (int row = kBlockTop; row <= kBlockBottom; ++row) {
    con_.set_cursor(row, kBlockCol);
    con_.print(std::string(kBlockWidth, ' '));
  }
  for (int i = 0; i < kFieldCount; ++i) texts_[i] = std::string(kFields[i].form.field.len, ' ');
}

// The table stands on the row to show; NoCurrentRow when it stands past an end.
void EmployeeMask::show_current_row() {
  blank_fields();
  store_.retrieve_row(app_.rec.an);
  set_colours(con_, palette::kField);
  for (int i = 0; i < kFieldCount; ++i) {
    const EmployeeField& f = kFields[i];
    texts_[i] = std::string(f.column.get(app_.rec.an));
    con_.set_cursor(f.form.field.row, f.form.field.col);
    con_.print(texts_[i]);
  }
}

void EmployeeMask::page(bool forward) {
  // An empty table has nothing to page through. A table standing past its last row
  // after a delete still has rows: the move from there reaches them again.
  if (store_.row_count(Table::AN) == 0) {
    app_.win.show_message("Keine Daten zum Anzeigen vorhanden");
    current_ = 1;
    return;
  }
  mode_ = Mode::Shown;
  try {
    forward ? store_.move_next(Table::AN) : store_.move_previous(Table::AN);
    show_current_row();
  } catch (const NoCurrentRow&) {
    if (store_.at_end(Table::AN)) {
      store_.move_last(Table::AN);
      show_current_row();
      app_.win.show_message("Dateiende");
    }
    if (store_.at_beginning(Table::AN)) {
      store_.move_first(Table::AN);
      show_current_row();
      app_.win.show_message("Dateianfang");
    }
  }
}

bool EmployeeMask::leave(int n, bool checked) {
  const EmployeeField& f = kFields[n - 1];
  texts_[n - 1] = field_text(con_, f.form.field);
  for (int i = 0; i < kFieldCount; ++i) kFields[i].column.set(app_.rec.an, texts_[i]);
  if (!checked) return true;
  std::string_view text = f.column.get(app_.rec.an);
  std::string_view failure = is_blank(text) ? f.blank_message
                             : is_postcode(f.form) && contains_blank(text)
                                 ? "Postleitzahl muß 5stellig sein"
                                 : "";
  if (failure.empty()) return true;
  app_.win.show_message(cp(failure));
  current_ = n;
  return false;
}

template <class Write>
bool EmployeeMask::write_row(Write write) {
  try {
    return saved_unless_given_up(write);
  } catch (const DuplicateKey&) {
    app_.win.show_message("Name bereits angelegt");
    current_ = 1;
    return false;
  }
}

void EmployeeMask::start_new() {
  mode_ = Mode::New;
  blank_fields();
  current_ = 1;
}

void EmployeeMask::enter_in_last_field() {
  if (mode_ == Mode::Shown) return confirm_shown_row();
  if (!leave(kFieldCount, true)) return;
  if (!write_row([&] { store_.insert_row(app_.rec.an); })) return;
  start_new();
  app_.rec.an = ANRecord{};
}

void EmployeeMask::confirm_shown_row() {
  switch (
      app_.win.alert_box(4, cp(" Soll Satz gelöscht werden ?"), 8, 12, 11, 40, "Nein", "Ja", "")) {
    case 1:  // keep it, with what the fields now show
      for (int n = 1; n <= kFieldCount; ++n)
        if (!leave(n, true)) return;
      if (!write_row([&] { store_.update_row(app_.rec.an); })) return;
      start_new();
      app_.rec.an = ANRecord{};
      return;
    case 2:
      if (!write_row([&] { store_.delete_row(Table::AN); })) return;
      start_new();
      return;
    default:
      con_.beep();
      return;
  }
}

FormStep EmployeeMask::leave_field(const Leaving& l) {
  current_ = l.from;
  if (l.key.is(key::Enter) && current_ == kFieldCount) {
    enter_in_last_field();
  } else if (leave(current_, l.move != Move::Previous)) {
    // Up goes back unchecked: the field above can be reached from a wrong one.
    current_ = l.to;
  }
  return FormStep::enter(current_);
}

std::optional<FormStep> EmployeeMask::page_key(int current, Key k) {
  if (!k.is_scan(scan::PgUp) && !k.is_scan(scan::PgDn)) return std::nullopt;
  current_ = current;
  page(k.is_scan(scan::PgDn));
  return FormStep::enter(current_);
}

void EmployeeMask::close() {
  app_.win.win_close(1);
  set_colours(con_, palette::kScreen);
}

void EmployeeMask::run() {
  open_window();
  run_form(con_, {.fields = form_fields(kFields),
                  .colours = palette::kField,
                  .leave = [this](const Leaving& l) { return leave_field(l); },
                  .escape = [this] { close(); },
                  .key = [this](int current, Key k) { return page_key(current, k); }});
}

}  // namespace

void employee_mask(App& app) {
  EmployeeMask(app).run();
}

}  // namespace velmor
