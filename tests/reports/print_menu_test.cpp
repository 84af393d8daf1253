// The print menu on the scripted backend: its window, its editing keys, the steps
// before a report with their messages, and what it leaves in the shared records.
#include "reports/print_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/joined.h"
#include "support/memory_printer.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"
#include "text/formats.h"

namespace velmor::testing {
namespace {

constexpr int kFieldRow = 11;
constexpr int kFieldCols[] = {18, 26, 34};

TEST(PrintMenu, WindowTextsAndFields) {
  TestApp t;
  t.term.pause().esc();
  print_menu(t.app);
  const ScreenModel& shown = t.term.shown_at_pause.at(0);
  EXPECT_NE(row_text(shown, 5).find(" Drucken "), std::string::npos);
  EXPECT_EQ(shown.at(5, 12).ch, 0xC9);  // double frame around rows 6-16, columns 13-64
  EXPECT_EQ(shown.at(17, 65).ch, 0xBC);
  EXPECT_EQ(row_text(shown, 7).substr(19, 35), "Bitte Abrechnungs-Zeitraum angeben:");
  EXPECT_EQ(row_text(shown, 10).substr(17, 41), "von     bis     Name                     ");
  EXPECT_EQ(row_text(shown, 13).substr(21, 31), "F1 = Liste Reisetage/Abrechnung");
  EXPECT_EQ(row_text(shown, 15).substr(21, 31), "F3 = Liste Kunden              ");
  for (int col = 18; col <= 58; ++col) {
    const bool in_field = col <= 23 || (col >= 26 && col <= 31) || col >= 34;
    EXPECT_EQ(shown.at(kFieldRow, col).bg, in_field ? 0 : 7) << col;
  }
  EXPECT_EQ(shown.at(kFieldRow, 18).fg, 15);
  EXPECT_EQ(shown.cursor, (CursorState{kFieldRow, 18, true, 7, 8}));
  // Esc restores the main screen under the window.
  EXPECT_EQ(t.con.model().at(11, 18), Cell{});
}

TEST(PrintMenu, EditingKeys) {
  TestApp t;
  // A seventh digit overwrites the first; a letter in a date is ignored silently.
  t.term.type("0105939x").pause();
  // Tab beeps and the cursor stays.
  t.term.ch(key::Tab).pause();
  // Enter goes round the three fields; the name field takes letters.
  t.term.enter().enter().type("ab").pause().enter().pause();
  // Left at the first column beeps; Right on the last beeps and goes to the first.
  t.term.ext(scan::Left)
      .pause()
      .ext(scan::Right)
      .ext(scan::Right)
      .ext(scan::Right)
      .ext(scan::Right)
      .ext(scan::Right)
      .ext(scan::Right)
      .pause();
  // Backspace erases left of the cursor; Up beeps and goes to the field's start.
  t.term.ext(scan::Right).ext(scan::Right).ch(key::Backspace).pause().ext(scan::Up).pause().esc();
  print_menu(t.app);
  const auto& at = t.term.shown_at_pause;
  ASSERT_EQ(at.size(), 8u);
  EXPECT_EQ(row_text(at[0], kFieldRow).substr(17, 6), "910593");
  EXPECT_EQ(at[0].cursor.col, 19);
  EXPECT_EQ(at[1].cursor.col, 19);
  EXPECT_EQ(row_text(at[2], kFieldRow).substr(33, 3), "ab ");
  EXPECT_EQ(at[2].cursor.col, 36);
  EXPECT_EQ(at[3].cursor.col, 18);  // Enter on the name: the period start
  EXPECT_EQ(at[4].cursor.col, 18);
  EXPECT_EQ(at[5].cursor.col, 18);  // from the last column back to the first
  EXPECT_EQ(row_text(at[6], kFieldRow).substr(17, 6), "9 0593");
  EXPECT_EQ(at[6].cursor.col, 19);  // before Up
  EXPECT_EQ(at[7].cursor.col, 18);
  EXPECT_EQ(t.term.beeps, 4);  // Tab, Left, Right at the edge, Up
}

struct MessageCase {
  const char* what;
  std::function<void(TestApp&)> setup;  // after the fixture is seeded
  const char *from, *to, *name;
  std::uint8_t report_key;
  const char* message;  // UTF-8
  int current_field;
};

const MessageCase kMessageCases[] = {
    {"no name", nullptr, "010593", "310593", "", scan::F1,
     "Abrechnungs-Zeitraum und Name vollständig angeben", 1},
    {"no end date", nullptr, "010593", "", "Anna Berger", scan::F3,
     "Abrechnungs-Zeitraum und Name vollständig angeben", 1},
    {"trip list over two months", nullptr, "010593", "010693", "Anna Berger", scan::F2,
     "Es kann nur für einen Monat abgerechnet werden", 1},
    {"customer list over two years", nullptr, "010593", "010594", "Anna Berger", scan::F3,
     "Es kann nur für einen Monat abgerechnet werden", 1},
    {"name in other letter case", nullptr, "010593", "310593", "anna berger", scan::F1,
     "Name oder Firma nicht vorhanden", 3},
    {"name with two blanks", nullptr, "010593", "310593", "Anna  Berger", scan::F2,
     "Name oder Firma nicht vorhanden", 3},
    {"no rate row",
     [](TestApp& t) { t.store().move_first(Table::KS), t.store().delete_row(Table::KS); }, "010593",
     "310593", "Anna Berger", scan::F1, "Name oder Firma nicht vorhanden", 3},
    {"no employer",
     [](TestApp& t) { t.store().move_first(Table::AG), t.store().delete_row(Table::AG); }, "010593",
     "310593", "Anna Berger", scan::F3, "Name oder Firma nicht vorhanden", 3},
    {"only a DG day", nullptr, "060593", "060593", "Anna Berger", scan::F1,
     "Keine Verrechnung erfolgt", 1},
    {"no day at all", nullptr, "010793", "310793", "Anna Berger", scan::F1,
     "Keine Verrechnung erfolgt", 1},
    {"days under earlier rates",
     [](TestApp& t) {
       KSRecord rates = fixture_rates();
       rates.KS35 = Currency::from_int(4700);
       rates.KS28 = Currency::from_int(3200);
       rates.KS17 = Currency::from_int(2100);
       rates.KS10 = Currency::from_int(1100);
       t.store().move_first(Table::KS);
       t.store().update_row(rates);
     },
     "010593", "310593", "Anna Berger", scan::F1, "Keine Verrechnung erfolgt", 1},
    {"printer off", [](TestApp& t) { t.printer.fail_on_open = true; }, "010593", "310593",
     "Anna Berger", scan::F2, "Drucker antwortet nicht", 3},
    {"printer failing part-way", [](TestApp& t) { t.printer.fail_after_writes = 20; }, "010593",
     "310593", "Anna Berger", scan::F1, "Drucker antwortet nicht", 3},
};

TEST(PrintMenu, EachMessageWithItsCurrentField) {
  for (const MessageCase& c : kMessageCases) {
    SCOPED_TRACE(c.what);
    TestApp t;
    seed_fixture(t.store());
    if (c.setup) c.setup(t);
    fill_menu(t.term, c.from, c.to, c.name).ext(c.report_key).pause().enter().pause().esc();
    print_menu(t.app);
    ASSERT_EQ(t.term.shown_at_pause.size(), 2u);
    EXPECT_TRUE(shows(t.term.shown_at_pause[0], c.message));
    const ScreenModel& after = t.term.shown_at_pause[1];
    EXPECT_FALSE(shows(after, c.message));
    EXPECT_EQ(after.cursor.row, kFieldRow);
    EXPECT_EQ(after.cursor.col, kFieldCols[c.current_field - 1]);
    EXPECT_TRUE(after.cursor.visible);
    // The typed texts stay.
    EXPECT_EQ(row_text(after, kFieldRow).substr(17, 6), fixed_width(c.from, 6));
  }
}

/// A printer that fails once, at one write of its first report, and then works again.
class PrinterFailingOnce : public MemoryPrinter {
 public:
  explicit PrinterFailingOnce(int failing_write) : failing_write_(failing_write) {}
  void write(std::string_view bytes) override {
    if (opens == 1 && writes == failing_write_) {
      ++failing_write_;  // once only
      throw PrinterFault("out of paper");
    }
    MemoryPrinter::write(bytes);
  }

 private:
  int failing_write_;
};

TEST(PrintMenu, AFailedReportKeepsItsLinesAndTheNextOneIsWhole) {
  TestApp t;
  seed_fixture(t.store());
  PrinterFailingOnce printer(20);
  App app{t.con, t.win, t.store(), printer, t.pdf, {}};
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F1).pause().enter();
  t.term.ext(scan::F1).esc();
  print_menu(app);
  ASSERT_EQ(t.term.shown_at_pause.size(), 1u);
  EXPECT_TRUE(shows(t.term.shown_at_pause[0], "Drucker antwortet nicht"));
  const std::string page = golden("statement_may93.txt");
  std::size_t twenty_lines = 0;
  for (int i = 0; i < 20; ++i) twenty_lines = page.find("\r\n", twenty_lines) + 2;
  // The second statement starts from zero: it is the whole page, not one with doubled counts.
  EXPECT_EQ(printer.output, page.substr(0, twenty_lines) + page);
}

TEST(PrintMenu, ThirtyTwoDaysAndMoreLeaveNoFillingLines) {
  const std::pair<int, int> cases[] = {{0, 32}, {31, 1}, {32, 0}, {33, 0}};
  for (const auto& [days, filling] : cases) {
    SCOPED_TRACE(days);
    TestApp t;
    t.store().insert_row(fixture_employer());
    t.store().insert_row(fixture_anna());
    for (int day = 1; day <= days; ++day) {
      const std::string tag = joined(day < 10 ? "0" : "", day);
      ReiseRecord r = day_of(
          {"Anna Berger", "0593", tag, "0800", "1700", 9, 100, 2000, "DR", "Mainz", "", "", ""});
      r.SATZNR = record_number_text(day);
      t.store().insert_row(r);
    }
    fill_menu(t.term, "010593", "330593", "Anna Berger").ext(scan::F2).esc();
    print_menu(t.app);
    const std::vector<std::string> lines = lines_of(t.printer.output);
    ASSERT_EQ(lines.size(), 19u + days + 2 + filling + 6);
    EXPECT_EQ(lines[19 + days + 1],
              std::string(70, ' ') + right_aligned(patterned(100.0 * days, "##.###"), 7));
    for (int i = 0; i < filling; ++i) EXPECT_EQ(lines[19 + days + 2 + i], " ");
    EXPECT_EQ(lines[19 + days + 2 + filling], "        Bad Neuwald, den ...............");
  }
}

TEST(PrintMenu, RowsOfOtherEmployeesAndOutsideThePeriodAreLeftOut) {
  TestApp t;
  seed_fixture(t.store());
  fill_menu(t.term, "050593", "050593", "Bernd Krüger").ext(scan::F3).esc();
  print_menu(t.app);
  const std::vector<std::string> lines = lines_of(t.printer.output);
  ASSERT_EQ(lines.size(), 6u + 2 + 1);
  EXPECT_EQ(lines[6].substr(0, 29), "        05.05.93  Kunde Bernd");
}

TEST(PrintMenu, HeadingsKeepTheirValueForUnknownMonths) {
  TestApp t;
  seed_fixture(t.store());
  // Month 99: the end heading is still empty in a first report, and keeps "Mai 93"
  // after one.
  fill_menu(t.term, "010593", "319993", "Anna Berger").ext(scan::F1);
  t.term.enter().type("310593").ext(scan::F1);
  t.term.enter().type("319993").ext(scan::F1).esc();
  print_menu(t.app);
  const std::vector<std::string> lines = lines_of(t.printer.output);
  ASSERT_EQ(lines.size(), 3u * 55);
  EXPECT_EQ(lines[24], "        Mai 93 bis ");
  EXPECT_EQ(lines[55 + 24], "        Mai 93 bis Mai 93");
  EXPECT_EQ(lines[110 + 24], "        Mai 93 bis Mai 93");
  EXPECT_EQ(lines[110 + 32],
            "        a.   2 Tage  -  laenger als 12 Std. und mind. 20 Km vom Domizil");
}

TEST(PrintMenu, MonthHeadings) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"930101", "Januar 93"},  {"930201", "Februar 93"},  {"930301", "Maerz 93"},
      {"930401", "April 93"},   {"930501", "Mai 93"},      {"930601", "Juni 93"},
      {"930701", "Juli 93"},    {"930801", "August 93"},   {"930901", "September 93"},
      {"931001", "Oktober 93"}, {"931101", "November 93"}, {"001231", "Dezember 00"},
      {"931301", "before"},     {"930001", "before"},      {"93 501", "before"},
  };
  for (const auto& [date, heading] : cases) {
    std::string shown = "before";
    month_heading(date, shown);
    EXPECT_EQ(shown, heading) << date;
  }
}

TEST(PrintMenu, EscEmptiesTheTripRecordTexts) {
  TestApp t;
  seed_fixture(t.store());
  fill_menu(t.term, "010593", "310593", "Anna Berger").ext(scan::F2).esc();
  print_menu(t.app);
  const ReiseRecord& r = t.app.rec.reise;
  // The last row read was the last of the whole table in date order: 1 June.
  EXPECT_EQ(r.SATZNR.view(), " 11");
  EXPECT_EQ(r.TAG.view(), "01");
  EXPECT_EQ(r.DM, Currency::from_int(4600));
  EXPECT_EQ(r.DR.view(), "DR");
  for (std::string_view text :
       {r.NAME.view(), r.MJ.view(), r.VON.view(), r.BIS.view(), r.KMA.view(), r.KME.view(),
        r.ZIEL.view(), r.KUNDE.view(), r.KUNDE1.view(), r.DATUM.view(), r.BEMERK.view()})
    EXPECT_TRUE(is_blank(text)) << text;
  EXPECT_EQ(r.STD, Currency{});
  EXPECT_EQ(r.KM, Currency{});
  // The master rows read stay, and the indexes the reports used stay current.
  EXPECT_EQ(t.app.rec.ag, fixture_employer());
  EXPECT_EQ(t.app.rec.an, fixture_anna());
}

}  // namespace
}  // namespace velmor::testing
