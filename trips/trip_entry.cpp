#include "trips/trip_entry.h"

#include <optional>

#include "store/record_columns.h"
#include "store/store.h"
#include "text/cp437.h"
#include "text/dates.h"
#include "text/formats.h"
#include "trips/classification.h"
#include "trips/trip_checks.h"
#include "trips/trip_fields.h"
#include "ui/field_editor.h"
#include "ui/form.h"
#include "ui/palette.h"

namespace velmor {

namespace {

constexpr int kFieldCount = 12;
constexpr int kStartReadingField = 7;

/// A check made when a field is left forward, and again before a day is saved; the
/// first that fails decides.
struct FieldCheck {
  int field;
  bool (*fails)(App&, const ReiseRecord&);
  std::string_view message;
  int current_after;  ///< another field than the one left is reached backward
};

/// A check of the day's own columns, made as the change mask makes it.
template <const TripCheck& Check>
constexpr FieldCheck day_check(int current_after) {
  return {Check.field, [](App&, const ReiseRecord& day) { return Check.refuses(day); },
          Check.message, current_after};
}

bool name_unknown(App& app, const ReiseRecord& day) {
  try {
    app.store.set_index(Table::AN, "NameIndex");
    app.store.seek_equal(Table::AN, day.NAME);
    app.store.retrieve_row(app.rec.an);
    return false;
  } catch (const NoCurrentRow&) {
    return true;
  } catch (const IndexNotFound&) {
    return true;
  }
}

const FieldCheck kFieldChecks[] = {
    {1,
     [](App& app, const ReiseRecord& day) {
       if (!kMonthYearMissing.refuses(day)) return false;
       app.store.set_index(Table::Reise, "DatumIndex");
       return true;
     },
     kMonthYearMissing.message, 1},
    day_check<kMonthOutOfRange>(1),
    day_check<kMonthYearPartlyBlank>(1),
    {2, name_unknown, "Name Noch nicht angelegt", 1},
    day_check<kNameMissing>(2),
    day_check<kDayMissing>(3),
    day_check<kDayNotInMonth>(3),
};

/// The first check of field n that the day fails, or none.
const FieldCheck* failed_check(App& app, const ReiseRecord& day, int n) {
  for (const FieldCheck& check : kFieldChecks)
    if (check.field == n && check.fails(app, day)) return &check;
  return nullptr;
}

/// Before a day is saved, month/year and name must be there, before anything typed in
/// them or in the day is checked; either missing makes field 1 current.
const TripCheck kMissingBeforeSaving[] = {kMonthYearMissing, kNameMissing};

/// A check of the whole day before it is saved; the first that refuses it makes field 1
/// current, whichever field it checks.
struct SaveCheck {
  TripCheck check;
  bool repaint_forward;  ///< otherwise all fields are repainted
};

double value(std::string_view text) {
  return number_value(text);
}

/// Month/year, name and day are checked before these by the checks of their fields.
const SaveCheck kSaveChecks[] = {
    {kTimeFromMissing, true},
    {kTimeFromPartlyBlank, false},
    {kTimeFromOffTheClock, false},
    {kTimeToMissing, false},
    {kTimeToPartlyBlank, false},
    {kTimeToOffTheClock, false},
    {{5, [](const ReiseRecord& d) { return value(d.BIS) < value(d.VON); },
      "Uhrzeit Ankunft kann nicht vor Uhrzeit Abfahrt liegen", true},
     false},
    {{7, [](const ReiseRecord& d) { return d.KM == Currency() && d.KMA.blank(); },
      "Kilometerangabe fehlt", true},
     false},
    {{8, [](const ReiseRecord& d) { return d.KM == Currency() && d.KME.blank(); },
      "Kilometerangabe fehlt", true},
     false},
    {{8, [](const ReiseRecord& d) { return value(d.KME) < value(d.KMA); },
      "Endkilometer sind weniger als Anfangskilometer", true},
     false},
};

const Field& field_of(int n) {
  return kTripFields[n - 1].field;
}

int next_of(int n) {
  return n == kFieldCount ? 1 : n + 1;
}

int previous_of(int n) {
  return n == 1 ? kFieldCount : n - 1;
}

/// Field n becomes the one typed in.
void place_cursor(App& app, int n) {
  enter_field(app.con, trip_form(), n);
}

/// Field n in the current field's colours, with the text it shows.
void highlight_as_shown(App& app, int n) {
  set_colours(app.con, palette::kCurrentTripField);
  paint_field(app.con, field_of(n), field_text(app.con, field_of(n)));
}

void message(App& app, std::string_view utf8) {
  app.win.show_message(cp(utf8));
}

/// Prints a text in the main screen's colours with the cursor hidden.
void print_plain(App& app, const Field& at, std::string_view text) {
  app.con.show_cursor(false);
  set_colours(app.con, palette::kScreen);
  app.con.set_cursor(at.row, at.col);
  app.con.print(text);
}

}  // namespace

std::string trip_field_value(const ReiseRecord& day, int n) {
  return kTripFields[n - 1].column.shown(day);
}

void TripEntry::paint(App& app, int n, bool current) const {
  paint_trip_field(app.con, day_, n, current ? palette::kCurrentTripField : palette::kScreen);
}

void TripEntry::repaint_forward(App& app, int n) const {
  paint(app, previous_of(n), false);
  paint(app, n, true);
}

void TripEntry::repaint_backward(App& app, int n) const {
  paint(app, next_of(n), false);
  paint(app, n, true);
}

void TripEntry::repaint_all(App& app, int current) const {
  paint(app, current, true);
  for (int n = 1; n <= kFieldCount; ++n)
    if (n != current) paint(app, n, false);
}

void TripEntry::key(App& app, int& current, Key k) {
  Form form = trip_form();
  form.leave = [&](const Leaving& l) { return leave(app, current, l); };
  // Typed characters take the colours of the current field.
  set_colours(app.con, form.colours);
  form_key(app.con, form, current, k);
}

FormStep TripEntry::leave(App& app, int& current, const Leaving& l) {
  current = l.from;
  if (l.move == Move::Previous) {
    // Up leaves a field unchecked.
    commit(app, current, false);
    current = l.to;
    repaint_backward(app, current);
    return FormStep::enter(current);
  }
  if (!commit(app, current, true)) return FormStep::enter(current);
  if (l.key.is(key::Enter) && current == kFieldCount) {
    save(app, current);
    return FormStep::enter(current);
  }
  current = l.to;
  if (l.move == Move::Next) {
    repaint_forward(app, current);
    if (l.key.is(key::Enter)) committed_[current - 1].clear();
  } else {
    repaint_all(app, current);
  }
  return FormStep::enter(current);
}

bool TripEntry::commit(App& app, int& current, bool with_check) {
  const int left = current;
  committed_[left - 1] = field_text(app.con, field_of(left));
  rebuild();
  if (!with_check) return true;
  if (!check_field(app, current)) return false;
  if (left == 6 && day_.KM > Currency()) {
    // Kilometres typed directly: the readings are skipped, and the start reading
    // stays what the record holds.
    for (int n : {7, 8, 9}) {
      current = n;
      repaint_forward(app, n);
    }
    return false;
  }
  day_.KMA = field_text(app.con, field_of(kStartReadingField));
  return true;
}

bool TripEntry::check_field(App& app, int& current) {
  const int left = current;
  const FieldCheck* failed = failed_check(app, day_, left);
  if (!failed) return true;
  message(app, failed->message);
  current = failed->current_after;
  if (current != left) repaint_backward(app, current);
  return false;
}

bool TripEntry::check_key_fields(App& app, int& current) {
  const auto refuse = [&](std::string_view text, int field) {
    current = field;
    repaint_all(app, current);
    message(app, text);
    return false;
  };
  if (const TripCheck* missing = first_refusal(kMissingBeforeSaving, day_))
    return refuse(missing->message, 1);
  // Up leaves a field unchecked, and F7 moves without checks: the last field can be
  // reached with any text in the first three.
  for (int n : {1, 2, 3})
    if (const FieldCheck* failed = failed_check(app, day_, n))
      return refuse(failed->message, failed->current_after);
  return true;
}

void TripEntry::rebuild() {
  for (int n = 1; n <= kFieldCount; ++n) kTripFields[n - 1].column.set(day_, committed_[n - 1]);
  // The kilometres come from the readings when none were typed.
  compute_hours_and_km(day_, committed_[5]);
}

void TripEntry::save(App& app, int& current) {
  if (!check_key_fields(app, current)) return;
  ReiseRecord& day = day_;
  for (const SaveCheck& save_check : kSaveChecks) {
    if (!save_check.check.refuses(day)) continue;
    current = 1;
    if (save_check.repaint_forward)
      repaint_forward(app, current);
    else
      repaint_all(app, current);
    message(app, save_check.check.message);
    return;
  }

  day.DATUM = datum_from(day.MJ, day.TAG);
  if (const auto refusal = refusal_of(price_day(app.store, app.rec.ks, day))) {
    message(app, refusal->message);
    current = refusal->current_field;
    if (refusal->repaint_forward) repaint_forward(app, current);
    return;
  }

  const std::int32_t rows = app.store.row_count(Table::Reise);
  if (rows >= kMostTripDays) {
    // The next number would not fit; a cut number would collide with a stored one.
    message(app, "Maximal 999 Reisetage speicherbar");
    current = 1;
    repaint_forward(app, current);
    return;
  }
  day.SATZNR = record_number_text(rows + 1);
  try {
    app.store.insert_row(day);
  } catch (const DuplicateKey&) {
    message(app, "Tag und Name bereits vorhanden");
    current = 1;
    repaint_forward(app, current);
    return;
  }
  if (number_value(day.KME) > 0) last_end_reading_ = day.KME.str();

  // Month/year, name and day stay for the next day of the same employee.
  clear_day(day);

  set_colours(app.con, palette::kScreen);
  for (int n = 3; n <= kFieldCount; ++n) {
    committed_[n - 1].clear();
    paint_field(app.con, field_of(n), "");
  }
  print_plain(app, field_of(kStartReadingField), last_end_reading_);
  current = 3;
  repaint_forward(app, current);
  committed_[current - 1].clear();
}

void TripEntry::last_reading(App& app, int& current) {
  if (committed_[1].empty()) {
    message(app, "Erst Name eingeben und Enter");
    leave_for_first_field(app, current);
    highlight_as_shown(app, current);
    place_cursor(app, current);
    return;
  }
  Store& store = app.store;
  if (store.row_count(Table::Reise) == 0) {
    leave_for_first_field(app, current);
    highlight_as_shown(app, current);
    place_cursor(app, current);
    return;
  }

  // Read in date order into a record of its own: the day being typed stays as it is.
  const FixedText<25> name(committed_[1]);
  FixedText<4> month_year;
  FixedText<2> day_of_month;
  std::optional<FixedText<6>> end_reading;
  ReiseRecord row;
  // One transaction around the scan: the file is locked once, not at every row.
  store.in_transaction([&] {
    store.set_index(Table::Reise, "DatumIndex");
    for (store.move_first(Table::Reise); !store.at_end(Table::Reise);
         store.move_next(Table::Reise)) {
      store.retrieve_row(row);
      if (row.NAME != name) continue;
      month_year = row.MJ;
      day_of_month = row.TAG;
      // A day with only a remark carries the start reading over and has no end reading.
      if (number_value(row.KME) > 0) end_reading = row.KME;
    }
  });
  if (!end_reading) return;

  leave_for_first_field(app, current);
  print_plain(app, field_of(kStartReadingField), *end_reading);
  print_plain(app, field_of(1), month_year);
  print_plain(app, field_of(3), day_of_month);
  // What the fields show is their text, as if typed: a day saved without leaving them
  // again is the day the screen shows.
  for (int n : {1, 3}) committed_[n - 1] = field_text(app.con, field_of(n));
  day_.MJ = month_year;
  day_.TAG = day_of_month;
  highlight_as_shown(app, current);
  place_cursor(app, current);
}

void TripEntry::leave_for_first_field(App& app, int& current) {
  if (current == 1) return;
  commit(app, current, false);
  paint(app, current, false);
  current = 1;
}

std::shared_ptr<TripEntry> bind_trip_entry(MainActions& actions) {
  auto entry = std::make_shared<TripEntry>();
  actions.trip_entry_key = [entry](App& app, int& current, Key k) { entry->key(app, current, k); };
  actions.last_reading = [entry](App& app, int& current) { entry->last_reading(app, current); };
  return entry;
}

}  // namespace velmor
