#include "trips/trip_overview.h"

#include <array>
#include <span>

#include "text/cp437.h"
#include "text/dates.h"
#include "text/formats.h"
#include "trips/change_trip.h"
#include "ui/busy_file.h"
#include "ui/field_editor.h"
#include "ui/palette.h"
#include "ui/period_window.h"

namespace velmor {

namespace {

/// A criterion is present when its text sorts above as many blanks.
bool present(std::string_view text) {
  return text > std::string(text.size(), ' ');
}

}  // namespace

TripCriteria trip_criteria(std::string_view start_typed, std::string_view end_typed,
                           std::string_view name_typed) {
  TripCriteria c;
  c.start = datum_from_ttmmjj(start_typed);
  c.end = datum_from_ttmmjj(end_typed);
  c.name = fixed_width(name_typed, decltype(ReiseRecord::NAME)::width);
  c.has_start = present(start_typed);
  c.has_end = present(end_typed);
  c.has_name = present(name_typed);
  return c;
}

bool trip_selected(const ReiseRecord& row, const TripCriteria& c) {
  const std::string_view datum = row.DATUM;
  return (!c.has_start || datum >= c.start) && (!c.has_end || datum <= c.end) &&
         (!c.has_name || row.NAME.view() == c.name);
}

namespace {

constexpr int kWindow = 1;
constexpr int kBottomRow = 23;

// ---- row layouts ----

std::string reading_shown(std::string_view reading) {
  return right_aligned(plain_number(Currency::from_double(number_value(reading))), 7);
}

/// A row without readings shows nothing in the two reading columns.
bool without_readings(const ReiseRecord& r) {
  return number_value(reading_shown(r.KMA)) == 0 && number_value(reading_shown(r.KME)) == 0;
}

/// One piece of a list row: printed at this window column.
struct RowPiece {
  int col;
  std::string (*text)(const ReiseRecord&);
};

constexpr RowPiece kTripPieces[] = {
    {2, [](const ReiseRecord& r) { return r.SATZNR.str(); }},
    {7, [](const ReiseRecord& r) { return datum_dotted(r.DATUM); }},
    {17, [](const ReiseRecord& r) { return time_with_colon(r.VON); }},
    {23, [](const ReiseRecord& r) { return time_with_colon(r.BIS); }},
    {30, [](const ReiseRecord& r) { return r.DR.str(); }},
    {34, [](const ReiseRecord& r) { return r.ZIEL.str(); }},
    {65, [](const ReiseRecord& r) { return right_aligned(plain_number(r.KM), 6); }},
};

constexpr RowPiece kCustomerPieces[] = {
    {2, [](const ReiseRecord& r) { return r.SATZNR.str(); }},
    {6, [](const ReiseRecord& r) { return datum_dotted(r.DATUM); }},
    {15, [](const ReiseRecord& r) { return r.KUNDE.str() + r.KUNDE1.str(); }},
};

constexpr RowPiece kTimePieces[] = {
    {2, [](const ReiseRecord& r) { return r.SATZNR.str(); }},
    {6, [](const ReiseRecord& r) { return r.VON.str(); }},
    {11, [](const ReiseRecord& r) { return r.BIS.str(); }},
    // The hours text is cut to six characters first: 12.6667 shows as 12,66.
    {16,
     [](const ReiseRecord& r) {
       return patterned(number_value(right_aligned(plain_number(r.STD), 6)), "00,00");
     }},
    {22,
     [](const ReiseRecord& r) {
       return without_readings(r) ? std::string(7, ' ') : reading_shown(r.KMA);
     }},
    {29,
     [](const ReiseRecord& r) {
       return without_readings(r) ? std::string(7, ' ') : reading_shown(r.KME);
     }},
    // Under the heading's "Km"; trimmed first, so that five digits still fit.
    {36, [](const ReiseRecord& r) { return right_aligned(plain_number_trimmed(r.KM), 5); }},
    {43, [](const ReiseRecord& r) { return datum_dotted(r.DATUM); }},
    {53, [](const ReiseRecord& r) { return r.DR.str(); }},
    {57, [](const ReiseRecord& r) { return r.BEMERK.str(); }},
};

/// One of the three lists.
struct ListLayout {
  std::uint8_t key;            ///< the key that opens it in the criteria window
  int row1, col1, row2, col2;  ///< text area of its window
  int last_row;                ///< last window row of the list
  std::string_view heading;
  int blank_width;  ///< what blanks a list row
  std::span<const RowPiece> pieces;
  bool km_total;
  /// Where a record number is read from the bottom line (len 0: the list has none);
  /// typing wraps within its first three columns.
  Field number;
};

constexpr int kTypedColumns = 3;

constexpr std::array<ListLayout, 3> kLists{{
    {scan::F1,
     3,
     7,
     23,
     77,
     19,
     "Nr.  Datum     von   bis  DR/DG Dienstfahrten                    Km",
     71,
     kTripPieces,
     true,
     {kBottomRow, 41, 3}},
    {scan::F2,
     3,
     2,
     23,
     77,
     20,
     "Nr. Datum    Kunden                                          ",
     75,
     kCustomerPieces,
     false,
     {kBottomRow, 0, 0}},
    {scan::F3,
     3,
     2,
     23,
     78,
     19,
     "Nr. von  bis  Std.   Km-A    Km-E   Km   Datum   DR/DG Bemerkung",
     77,
     kTimePieces,
     false,
     {kBottomRow, 36, 4}},
}};

/// A list of trip days, paged through ReiseTable in date order.
class TripList {
 public:
  TripList(App& app, const ListLayout& layout, const TripCriteria& criteria)
      : app_(app), con_(app.con), store_(app.store), layout_(layout), criteria_(criteria) {}

  /// Until Esc, or until the file could not be read.
  void run() {
    if (!read([&] {
          open();
          begin_pass();
          build_page();
        }))
      return;
    for (;;) {
      const Key k = con_.wait_key();
      if (k.is(key::Esc)) {
        app_.win.win_close(kWindow);
        return;
      }
      if (k.is(key::Enter)) {
        if (takes_number()) {
          const std::string number = field_text(con_, layout_.number);
          if (number_value(number) > 0) {
            change_trip(app_, number);  // a read it gives up leaves the overview
            if (!read([&] {
                  store_.set_index(Table::Reise, "DatumIndex");
                  begin_pass();
                  build_page();
                }))
              return;
            continue;
          }
        }
        if (!read([&] {
              if (store_.at_end(Table::Reise)) begin_pass();
              build_page();
            }))
          return;
        continue;
      }
      if (takes_number()) type_number(k);
    }
  }

 private:
  /// Runs reads of the list. False when they were given up on a file another program
  /// keeps locked: the list has said so and closed, as Esc closes it.
  template <class Reads>
  bool read(Reads&& reads) {
    if (read_unless_busy(reads)) return true;
    app_.win.show_message(kNotRead);
    app_.win.win_close(kWindow);
    return false;
  }

  bool takes_number() const { return layout_.number.len > 0; }

  void open() {
    Windows& win = app_.win;
    win.win_open(kWindow, {.row1 = layout_.row1,
                           .col1 = layout_.col1,
                           .row2 = layout_.row2,
                           .col2 = layout_.col2,
                           .highlight = palette::kPlainHighlight});
    win.win_locate(1, 2);
    win.win_print(2, layout_.heading);
    win.win_line(2);
    if (takes_number()) {
      win.win_line(20);
      print_at(layout_.col1 + 1, cp("Ändern/Löschen Satz-Nr. eingeben"));
    }
    store_.set_index(Table::Reise, "DatumIndex");
    con_.show_cursor(false);
  }

  /// Prints directly on the bottom line, in the window's colours.
  void print_at(int col, std::string_view text) {
    set_colours(con_, palette::kWindowText);
    con_.set_cursor(kBottomRow, col);
    con_.print(text);
  }

  void begin_pass() {
    if (store_.at_end(Table::Reise)) store_.move_first(Table::Reise);
    shown_in_pass_ = 0;
    if (layout_.km_total) {
      km_total_ = Currency();
      print_at(44, std::string(34, ' '));
    }
  }

  /// Shows the selected rows from the current one on until the page is full or the
  /// table ends; a row that no longer fits stays current and opens the next page.
  void build_page() {
    // One read transaction for the page: the file is locked and checked once, not at
    // every step of the scan.
    store_.in_transaction([&] { fill_page(); });
    show_cursor();
  }

  void fill_page() {
    Windows& win = app_.win;
    ReiseRecord& rec = app_.rec.reise;
    int counter = 2;
    while (!store_.at_end(Table::Reise)) {
      store_.retrieve_row(rec);
      if (!trip_selected(rec, criteria_)) {
        store_.move_next(Table::Reise);
        continue;
      }
      if (++counter > layout_.last_row) return;
      for (const RowPiece& piece : layout_.pieces) {
        win.win_locate(counter, piece.col);
        win.win_print(2, piece.text(rec));
      }
      if (layout_.km_total) km_total_ += rec.KM;
      ++shown_in_pass_;
      store_.move_next(Table::Reise);
    }
    if (layout_.km_total && shown_in_pass_ > 0) show_total();
    const std::string blank(layout_.blank_width, ' ');
    for (int row = counter + 1; row <= layout_.last_row; ++row) {
      win.win_locate(row, 1);
      win.win_print(-2, blank);
    }
  }

  void show_total() {
    const std::string line = "Kilometer gesamt " + patterned(km_total_.to_double(), "###.###");
    print_at(77 - static_cast<int>(line.size()), line);
    km_total_ = Currency();
  }

  void show_cursor() {
    if (takes_number())
      con_.set_cursor(kBottomRow, layout_.number.col, true, 7, 8);
    else
      con_.show_cursor(false);
  }

  /// The bottom line takes any printable character; typing wraps within three columns.
  void type_number(Key k) {
    if (k.is_extended() || k.ch < 32) {
      con_.beep();
      return;
    }
    set_colours(con_, palette::kWindowText);
    con_.print(std::string(1, static_cast<char>(k.ch)));
    if (con_.cursor_col() == layout_.number.col + kTypedColumns)
      con_.set_cursor(kBottomRow, layout_.number.col, true, 7, 8);
  }

  App& app_;
  Console& con_;
  Store& store_;
  const ListLayout& layout_;
  const TripCriteria& criteria_;
  Currency km_total_;
  int shown_in_pass_ = 0;
};

// ---- the criteria window ----

constexpr std::array<WindowText, 5> kCriteriaTexts{{
    {2, 1, 4, "Bitte Auswahl-Kriterien angeben:"},
    {3, 1, 4, "Datum und/oder Name"},
    {5, 1, 4, " von      bis      Name                     "},
    {8, 5, 2, "F1 = Anzeige Dienstfahrten"},
    {9, 5, 2, "F2 = Anzeige Kunden       "},
}};

constexpr PeriodWindow kCriteria{
    15, "Anzeigen", {{{11, 17, 6}, {11, 26, 6}, {11, 35, 25}}}, kCriteriaTexts};

void open_criteria_window(App& app, const PeriodTexts& texts) {
  open_period_window(app, kCriteria, texts);
  // The third key line stands below the window's last text row.
  set_colours(app.con, palette::kWindowText);
  app.con.set_cursor(15, 17);
  app.con.print("F3 = Anzeige Zeit, Kilometer, Name, Bemerkung");
}

const ListLayout* list_of(Key k) {
  for (const ListLayout& l : kLists)
    if (k.is_scan(l.key)) return &l;
  return nullptr;
}

}  // namespace

void show_trip_overview(App& app) {
  open_criteria_window(app, {});
  run_period_window(app, kCriteria, [&](Key k, const PeriodTexts& texts) {
    app.win.win_close(kWindow);
    TripList(app, *list_of(k), trip_criteria(texts[0], texts[1], texts[2])).run();
    // The criteria are shown again as they were typed.
    open_criteria_window(app, texts);
    return 1;
  });
}

}  // namespace velmor
