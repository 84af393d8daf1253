#include "trips/main_screen.h"

#include <array>

#include "text/cp437.h"
#include "trips/trip_fields.h"
#include "ui/busy_file.h"
#include "ui/employer_line.h"
#include "ui/field_editor.h"
#include "ui/form.h"
#include "ui/palette.h"

namespace velmor {

namespace {

constexpr int kPanelDivider = 50;

/// Neutral words about the program; no people, no addresses.
constexpr std::string_view kProductLine =
    "velmor - Dienstreisen erfassen, Tagegeld berechnen, Belege drucken";

/// What a legend line does.
enum class Kind { Mask, LastReading, End };
/// When the pointer is hidden before the mask runs.
enum class Pointer { Shown, Hidden, HiddenWhenClicked };

struct LegendLine {
  int row;
  std::string_view text;  ///< UTF-8, at column 52
  Key key;
  Kind kind;
  std::function<void(App&)> MainActions::*mask;  ///< for Kind::Mask
  Pointer pointer;
  bool needs_trip_days;     ///< with an empty ReiseTable only a message
  bool then_employer_line;  ///< the employer mask may have changed AGTITEL
};

// clang-format off
const std::array<LegendLine, 9> kLegend{{
    {7,  "F1 = Übersichten",            Key::extended(scan::F1), Kind::Mask, &MainActions::overviews,  Pointer::Hidden, true, false},
    {9,  "F2 = Druck-Menue",            Key::extended(scan::F2), Kind::Mask, &MainActions::print_menu, Pointer::Hidden, true, false},
    {11, "F3 = Rechner",                Key::extended(scan::F3), Kind::Mask, &MainActions::calculator, Pointer::HiddenWhenClicked, false, false},
    {13, "F4 = Firmen-Angabe",          Key::extended(scan::F4), Kind::Mask, &MainActions::employer,   Pointer::Hidden, false, true},
    {15, "F5 = Spesensätze",            Key::extended(scan::F5), Kind::Mask, &MainActions::rates,      Pointer::Hidden, false, false},
    {17, "F6 = Arbeitnehmer",           Key::extended(scan::F6), Kind::Mask, &MainActions::employees,  Pointer::Hidden, false, false},
    {19, "F7 = letzter Km-Stand/Datum", Key::extended(scan::F7), Kind::LastReading, nullptr,           Pointer::Shown,  false, false},
    {21, "F8 = Info",                   Key::extended(scan::F8), Kind::Mask, &MainActions::info,       Pointer::Shown,  false, false},
    {23, "Esc = Ende bei allen Masken", Key::character(key::Esc), Kind::End, nullptr,                  Pointer::Shown,  false, false},
}};
// clang-format on

// The pointer's rectangle on the main screen: the first five columns of the legend.
constexpr int kLegendRow1 = 7, kLegendRow2 = 23, kLegendCol1 = 52, kLegendCol2 = 56;

const LegendLine* legend_for_key(Key k) {
  for (const LegendLine& line : kLegend)
    if (line.key == k) return &line;
  return nullptr;
}

const LegendLine* legend_at_row(int row) {
  for (const LegendLine& line : kLegend)
    if (line.row == row) return &line;
  return nullptr;
}

void print_at(Console& con, int row, int col, std::string_view text, bool end_line = false) {
  con.set_cursor(row, col);
  con.print(text, end_line);
}

void draw_frame(Console& con) {
  const std::string double_line(78, '\xCD');            // ═
  print_at(con, 1, 1, "\xC9" + double_line + "\xBB");   // ╔ ═ ╗
  print_at(con, 25, 1, "\xC8" + double_line + "\xBC");  // ╚ ═ ╝
  for (int row = 2; row <= 24; ++row) {
    print_at(con, row, 1, "\xBA");  // ║
    print_at(con, row, 80, "\xBA");
  }
  print_at(con, 5, 1, "\xC7" + std::string(78, '\xC4') + "\xB6");                 // ╟ ─ ╢
  print_at(con, 5, kPanelDivider, "\xC2");                                        // ┬
  print_at(con, 25, kPanelDivider, "\xCF");                                       // ╧
  for (int row = 6; row <= 24; ++row) print_at(con, row, kPanelDivider, "\xB3");  // │
}

void set_up(App& app) {
  Console& con = app.con;
  if (app.store.row_count(Table::KS) > 0) {
    app.store.move_first(Table::KS);
    app.store.retrieve_row(app.rec.ks);
  }
  app.store.set_index(Table::Reise, "DatumIndex");

  set_colours(con, palette::kScreen);
  con.clear_screen();
  print_at(con, 2, 4, kProductLine, true);
  print_at(con, 3, 4, "Reisekosten-Abrechnung", true);
  show_employer_line(app);
  set_colours(con, palette::kScreen);
  draw_frame(con);
  for (const TripField& f : kTripFields) print_at(con, f.field.row, 4, cp(f.label));
  for (const LegendLine& line : kLegend) print_at(con, line.row, 52, cp(line.text));

  set_colours(con, palette::kCurrentTripField);
  paint_field(con, kTripFields[0].field, "");
}

/// Runs what a legend line stands for; false when it ends the main screen.
bool run_legend_line(App& app, const MainActions& actions, const LegendLine& line,
                     int& current_field, bool clicked) {
  switch (line.kind) {
    case Kind::End:
      return false;
    case Kind::LastReading:
      if (actions.last_reading) actions.last_reading(app, current_field);
      return true;
    case Kind::Mask:
      break;
  }
  if (line.needs_trip_days) {
    // The overviews and the print menu only read: one that cannot read says so.
    std::int32_t days = 0;
    if (!read_unless_busy([&] { days = app.store.row_count(Table::Reise); })) {
      app.win.show_message(kNotRead);
      return true;
    }
    if (days == 0) {
      app.win.show_message(cp("Noch keine Daten vorhanden"));
      return true;
    }
  }
  const auto& mask = actions.*line.mask;
  if (!mask) return true;
  if (line.pointer == Pointer::Hidden || (line.pointer == Pointer::HiddenWhenClicked && clicked))
    app.con.mouse_hide();
  mask(app);
  if (line.then_employer_line) show_employer_line(app);
  return true;
}

/// Runs a mask or a trip entry key; false when an operation of it was given up on the
/// question (a busy file, a save that failed on the storage) and the mask did not stay
/// for it. Then the mask is left as Esc leaves it, without storing: its windows close and
/// the main screen stands whole again, with the trip fields as they were typed.
template <class Run>
bool run_unless_given_up(App& app, Run&& run) {
  try {
    run();
    return true;
  } catch (const StoreGivenUp&) {
    app.win.win_close(0);
    return false;
  }
}

bool is_trip_entry_key(Key k) {
  if (!k.is_extended()) return true;  // Enter, Backspace, every character; Esc is taken before
  switch (k.scan) {
    case scan::Home:
    case scan::End:
    case scan::Up:
    case scan::Down:
    case scan::Left:
    case scan::Right:
      return true;
    default:
      return false;
  }
}

}  // namespace

void show_employer_line(App& app) {
  if (app.store.row_count(Table::AG) == 0) return;
  app.store.move_first(Table::AG);
  app.store.retrieve_row(app.rec.ag);
  Console& con = app.con;
  // The mask that ran before may have left other colours set.
  set_colours(con, palette::kScreen);
  print_at(con, 3, 27, std::string(50, ' '), true);
  if (!app.rec.ag.AGTITEL.blank()) print_employer_line(con, app.rec.ag);
}

void run_main_screen(App& app, const MainActions& actions) {
  Console& con = app.con;
  // The masks run from here, so the question about a busy file or a failed save is
  // asked as long as the main screen runs.
  struct RetryPrompt {
    Store& store;
    ~RetryPrompt() { store.set_retry_prompt(nullptr); }
  } retry_prompt{app.store};
  app.store.set_retry_prompt(
      [&app](const Holdup& holdup) { return ask_to_try_again(app.win, holdup); });
  set_up(app);
  int current_field = 1;

  for (;;) {  // one pass: the pointer and the cursor are placed again
    con.mouse_show();
    // No poll here: in the ordered input a poll takes a waiting press, and the click
    // it began would be lost before the legend is looked at.
    con.mouse_limit(kLegendRow1, kLegendCol1, kLegendRow2, kLegendCol2);
    if (current_field > 12) current_field = 1;
    if (current_field < 1) current_field = 12;
    enter_field(con, trip_form(), current_field);

    bool pass_ends = false;
    while (!pass_ends) {
      if (auto k = con.read_key()) {
        if (k->is(key::Esc)) return;
        if (const LegendLine* line = legend_for_key(*k)) {
          run_unless_given_up(app,
                              [&] { run_legend_line(app, actions, *line, current_field, false); });
          pass_ends = true;
        } else if (is_trip_entry_key(*k)) {
          bool done = true;
          if (actions.trip_entry_key)
            done =
                run_unless_given_up(app, [&] { actions.trip_entry_key(app, current_field, *k); });
          // After a move the cursor goes to the first column of the current field.
          pass_ends = !done || move_of(kFieldMoves, *k).has_value();
        } else {
          con.beep();
        }
        continue;
      }
      bool mouse_waiting = con.mouse_event_waiting();
      MouseState m = con.mouse_poll();
      if (m.left && m.col >= kLegendCol1 && m.col <= kLegendCol2) {
        if (const LegendLine* line = legend_at_row(m.row)) {
          bool goes_on = true;
          run_unless_given_up(
              app, [&] { goes_on = run_legend_line(app, actions, *line, current_field, true); });
          if (!goes_on) return;
          con.end_held_press();  // the click acts once
          pass_ends = true;
          continue;
        }
      }
      if (!mouse_waiting) con.wait_input();
    }
  }
}

}  // namespace velmor
