#include "trips/change_trip.h"

#include <array>
#include <cmath>
#include <optional>

#include "text/cp437.h"
#include "text/dates.h"
#include "text/formats.h"
#include "trips/classification.h"
#include "trips/trip_checks.h"
#include "trips/trip_fields.h"
#include "ui/busy_file.h"
#include "ui/field_editor.h"
#include "ui/form.h"
#include "ui/palette.h"

namespace velmor {

std::optional<std::string> record_number_key(std::string_view number_text) {
  // Three characters cannot hold more; cutting 1000 to "100" would open another day.
  const double number = std::nearbyint(number_value(number_text));
  if (number < 1 || number > 999) return std::nullopt;
  return record_number_text(static_cast<int>(number));
}

namespace {

constexpr int kWindow = 4;
constexpr int kFields = static_cast<int>(kTripFields.size());

constexpr int kTimeTo = 5, kKmDriven = 6, kKmStart = 7, kKmEnd = 8;

/// A changed day is written back only with a month/year, a day and times the entry mask
/// would store; a time may stay wholly blank here, and a day with a remark needs none.
constexpr TripCheck kChecksBeforeWriting[] = {
    kMonthYearMissing,    kMonthOutOfRange,   kMonthYearPartlyBlank,
    kDayMissing,          kDayNotInMonth,     kTimeFromPartlyBlank,
    kTimeFromOffTheClock, kTimeToPartlyBlank, kTimeToOffTheClock,
};

class ChangeMask {
 public:
  explicit ChangeMask(App& app) : app_(app), con_(app.con), rec_(app.rec.reise) {}

  void open() {
    Windows& win = app_.win;
    win.win_open(kWindow, {.row1 = 3,
                           .col1 = 3,
                           .row2 = 24,
                           .col2 = 48,
                           .text = palette::kChangeWindow,
                           .frame = palette::kChangeWindow,
                           .highlight = palette::kPlainHighlight});
    win.win_line(3);
    win.win_locate(2, 2);
    win.win_print(2, cp("Satz ändern bzw. löschen"));
    set_colours(con_, palette::kChangeWindow);
    for (const TripField& f : kTripFields) {
      con_.set_cursor(f.field.row, 4);
      con_.print(cp(f.label));
    }
    paint_all();
  }

  /// The input loop, until Esc or a deletion.
  void run() {
    Form form = trip_form();
    form.colours = palette::kField;
    form.leave = [this](const Leaving& l) { return leave(l); };
    form.escape = [this] {
      app_.store.move_first(Table::Reise);
      app_.win.win_close(kWindow);
    };
    run_form(con_, form);
  }

 private:
  static const Field& field(int n) { return kTripFields[n - 1].field; }

  /// The record follows the field left; Enter in the last field asks what becomes of it.
  FormStep leave(const Leaving& l) {
    current_ = l.from;
    update_from_current();
    if (l.key.is(key::Enter) && l.from == kFields) return finish();
    if (l.move == Move::First || l.move == Move::Last) {
      current_ = l.to;
      paint_all();
    } else {
      move_to(l.to);
    }
    return FormStep::enter(current_);
  }

  void paint(int n, bool current) {
    paint_trip_field(con_, rec_, n, current ? palette::kField : palette::kChangeWindow);
  }

  void paint_all() {
    for (int n = 1; n <= kFields; ++n) paint(n, n == current_);
  }

  void move_to(int n) {
    paint(current_, false);
    current_ = n;
    paint(current_, true);
  }

  std::string& text(int n) { return texts_[n - 1]; }

  /// The record follows every field taken from the screen in this visit; the others
  /// keep what the row held.
  void update_from_current() {
    text(current_) = field_text(con_, field(current_));
    for (int n = 1; n <= kFields; ++n) {
      const std::string& t = text(n);
      if (t.empty()) continue;
      if (n == 3 && is_blank(t))
        rec_.TAG.clear();
      else
        kTripFields[n - 1].column.set(rec_, t);
    }
    if (!text(kTimeTo).empty())
      rec_.STD = is_blank(text(kTimeTo)) ? Currency() : hours_of_absence(rec_.VON, rec_.BIS);
    if (!is_blank(text(kKmEnd))) {
      rec_.KM = Currency::from_double(number_value(rec_.KME) - number_value(rec_.KMA));
      // Field 6 shows the kilometres at once; repainted whole, so that no digits of a
      // longer earlier value stay behind and are taken for part of the new one.
      paint_trip_field(con_, rec_, kKmDriven, palette::kChangeWindow);
    }
  }

  /// Enter in the last field: the checks, then the question.
  FormStep finish() {
    if (rec_.BEMERK.blank()) {  // a day with a remark needs no times or readings
      if (number_value(rec_.BIS) < number_value(rec_.VON)) {
        app_.win.show_message(cp("End-Zeit kann nicht kleiner als Anfangs-Zeit sein"));
        move_to(kTimeTo);
        return FormStep::enter(current_);
      }
      if (number_value(rec_.KME) < number_value(rec_.KMA)) {
        app_.win.show_message(cp("End-Km können nicht kleiner als Anfangs-Km sein"));
        move_to(kKmStart);
        return FormStep::enter(current_);
      }
    }
    const int answer = app_.win.alert_box(4, cp(" Soll Satz gelöscht werden ?"), 8, 12, 11, 40,
                                          cp("Nein"), cp("Ja"), "");
    if (answer == 2) {
      // Given up on the question, the day stays, and the mask with it as it was typed.
      if (!saved_unless_given_up([&] { delete_and_renumber(); })) return FormStep::enter(current_);
      app_.win.win_close(kWindow);
      return FormStep::close();
    }
    move_to(answer == 1 ? save() : 1);
    return FormStep::enter(current_);
  }

  /// Writes the day the fields show back; the field that becomes current afterwards.
  int save() {
    for (int n = 1; n <= kFields; ++n) {
      con_.set_cursor(field(n).row, field(n).col);
      text(n) = field_text(con_, field(n));
      kTripFields[n - 1].column.set(rec_, text(n));
    }
    // Checked only here, not before the question: a day stored wrongly can be deleted.
    if (const TripCheck* refused = first_refusal(kChecksBeforeWriting, rec_)) {
      app_.win.show_message(cp(refused->message));
      return refused->field;
    }
    rec_.DATUM = datum_from(rec_.MJ, rec_.TAG);
    compute_hours_and_km(rec_, text(kKmDriven));
    // A changed day that meets no tier keeps the kind it had.
    classify_day(rec_, app_.rec.ks, NoRule::KeepKind);
    try {
      // Given up on the question, the mask stays as it was typed, for Enter to try again.
      if (!saved_unless_given_up([&] { app_.store.update_row(rec_); })) return kFields;
    } catch (const DuplicateKey&) {
      app_.win.show_message(cp("Satz-Nr. bereits vorhanden"));
    }
    return 1;
  }

  void delete_and_renumber() {
    Store& store = app_.store;
    // The record takes the last row only once the transaction has stayed: one given up
    // leaves it the day the mask shows.
    std::optional<ReiseRecord> last;
    store.in_transaction([&] {
      last.reset();
      store.delete_row(Table::Reise);
      store.renumber_trips();
      // Left as a walk that numbered the rows one by one leaves them: the last row in
      // the record, the position after it.
      if (store.row_count(Table::Reise) == 0) {
        store.move_first(Table::Reise);
        return;
      }
      store.move_last(Table::Reise);
      store.retrieve_row(last.emplace());
      store.move_next(Table::Reise);
    });
    if (last) rec_ = *last;
  }

  App& app_;
  Console& con_;
  ReiseRecord& rec_;
  std::array<std::string, kFields> texts_;  ///< empty: not taken from the screen yet
  int current_ = 1;
};

}  // namespace

void change_trip(App& app, std::string_view number_text) {
  const std::optional<std::string> key = record_number_key(number_text);
  try {
    app.store.move_first(Table::KS);
    app.store.retrieve_row(app.rec.ks);
    app.store.set_index(Table::Reise, "SatzNrIndex");
    if (!key) throw NoCurrentRow("record number out of range");
    app.store.seek_equal(Table::Reise, *key);
    app.store.retrieve_row(app.rec.reise);
  } catch (const NoCurrentRow&) {
    app.win.show_message(cp("Kein Satz gefunden"));
    return;
  }
  ChangeMask mask(app);
  mask.open();
  mask.run();
}

}  // namespace velmor
