/*
 * Tests the rate mask: how its thirteen fields show and take numbers, which keys move, store or
 * beep, and which orders of rates, hours and kilometres it refuses. Keys are queued before run,
 * and the results come from the screens captured at pauses, the live screen and the single KS row.
 * The harness is kept apart from the test fixture so that table-driven tests can build a fresh one
 * for each case. Field numbers count from 1 in the order in which Down visits them, while the
 * tables are indexed from 0.
 */
#include <array>
#include <functional>

#include "tests/masterdata/mask_test.h"

namespace velmor::testing {
namespace {

// The thirteen fields as (row, column) of their first column.
constexpr std::array<std::pair<int, int>, 13> kField{{{11, 39},
                                                      {11, 49},
                                                      {12, 39},
                                                      {12, 49},
                                                      {13, 39},
                                                      {13, 49},
                                                      {14, 39},
                                                      {14, 49},
                                                      {15, 43},
                                                      {17, 30},
                                                      {17, 57},
                                                      {17, 63},
                                                      {19, 44}}};
// Width of each field, matched by index with the positions above. The first eight alternate
// between an hours field of two digits and a rate field of four.
constexpr std::array<int, 13> kLength{2, 4, 2, 4, 2, 4, 2, 4, 2, 2, 2, 4, 2};

// A row that passes all the order checks: hours fall 14, 12, 8, 6, rates fall 4600, 3500, 2000,
// 1000, and MINKM equals MINENTF. The order cases each start from it and change a few values, so a
// new value here must keep that order.
KSRecord valid_rates() {
  KSRecord r;
  r.ST35 = 14;
  r.KS35 = Currency::from_int(4600);
  r.ST28 = 12;
  r.KS28 = Currency::from_int(3500);
  r.ST17 = 8;
  r.KS17 = Currency::from_int(2000);
  r.ST10 = 6;
  r.KS10 = Currency::from_int(1000);
  r.MINENTF = 20;
  r.MINSTD = 5;
  r.MINKM = 20;
  r.DGDM = 300;
  r.KMGELD = 42;
  return r;
}

struct RateHarness : MaskHarness {
  void seed(const KSRecord& r) { t.store().insert_row(r); }
  // Just the first row is read, so the count guards against a mask that adds a row where it should
  // update one.
  KSRecord stored() {
    EXPECT_EQ(t.store().row_count(Table::KS), 1);
    KSRecord r;
    t.store().move_first(Table::KS);
    t.store().retrieve_row(r);
    return r;
  }
  // Reads the live screen, which after a closed mask is the restored background; the overload
  // below reads a screen captured at a pause.
  std::string field(int n) const {
    return text(kField[n - 1].first, kField[n - 1].second, kLength[n - 1]);
  }
  std::string field(const ScreenModel& screen, int n) const {
    return row_of(screen, kField[n - 1].first).substr(kField[n - 1].second - 1, kLength[n - 1]);
  }
};

struct RateMask : ::testing::Test, RateHarness {};

TEST_F(RateMask, EmptyTableGetsARowOfZerosThatStaysAfterEsc) {
  ScreenModel before = t.con.model();
  term.pause().esc();
  EXPECT_TRUE(run(rate_mask));
  EXPECT_EQ(stored(), KSRecord{});
  const ScreenModel& open = term.shown_at_pause.at(0);
  // The new row holds zeros, yet each field shows blanks: a zero read from the store is not
  // displayed as a digit.
  for (int n = 1; n <= 13; ++n) EXPECT_EQ(field(open, n), std::string(kLength[n - 1], ' ')) << n;
  // All cells are compared, since this mask leaves nothing of its own on the screen after closing.
  EXPECT_EQ(t.con.model().cells, before.cells);
}

TEST_F(RateMask, ShowsItsTextsAndTheStoredRow) {
  KSRecord r = valid_rates();
  // Three digits in a field of four show that stored values are left-aligned without leading
  // zeros: row 14 must read "800", a filling blank and then the blank before "DM".
  r.KS10 = Currency::from_int(800);
  seed(r);
  term.pause();
  EXPECT_FALSE(run(rate_mask));
  const ScreenModel& s = term.shown_at_pause.at(0);
  EXPECT_EQ(row_of(s, 6).substr(13, 53),
            cp437("Kostensätze, Abwesenheits-Stunden, Mindest-Entfernung"));
  EXPECT_EQ(row_of(s, 7).substr(23, 32), cp437("und Km-Satz eingeben bzw. Ändern"));
  EXPECT_EQ(row_of(s, 8).substr(8, 63), "\xC3" + std::string(61, '\xC4') + "\xB4");
  EXPECT_EQ(row_of(s, 9).substr(25, 27), "Tagegeld-Berechnungstabelle");
  EXPECT_EQ(row_of(s, 11).substr(21, 38), cp437("Abwesenheit über 14 Std. = 4600 DM/100"));
  EXPECT_EQ(row_of(s, 12).substr(21, 38), "\"           \"    12 Std. = 3500 DM/100");
  EXPECT_EQ(row_of(s, 13).substr(21, 38), "\"           \"    8  Std. = 2000 DM/100");
  EXPECT_EQ(row_of(s, 14).substr(21, 38), "\"           \"    6  Std. = 800  DM/100");
  EXPECT_EQ(row_of(s, 15).substr(21, 26), "Mindest-Entfernung = 20 Km");
  EXPECT_EQ(row_of(s, 16).substr(8, 63), "\xC3" + std::string(61, '\xC4') + "\xB4");
  EXPECT_EQ(row_of(s, 17).substr(10, 59),
            cp437("Abwesenheit länger 5  Std. Entfernung weniger 20 Km 300  DM"));
  EXPECT_EQ(row_of(s, 19).substr(27, 25), "Kilometergeld = 42 DM/100");
  EXPECT_EQ(t.con.cursor_row(), 11);
  EXPECT_EQ(t.con.cursor_col(), 39);
  EXPECT_TRUE(t.con.model().cursor.visible);
}

TEST_F(RateMask, ValuesAreShownAgainWithLeadingZerosAndBlanksAreIgnored) {
  // Field 1 turns "5" into "05", and field 2 drops the blank in "1 2" and shows "0012". The pause
  // comes while field 3 is still untouched. The remaining zeros are below 5 and 12, so the order
  // checks let End and Enter through.
  term.type("5").enter().type("1 2").enter().pause().ext(scan::End).enter();
  EXPECT_TRUE(run(rate_mask));
  const ScreenModel& s = term.shown_at_pause.at(0);
  EXPECT_EQ(field(s, 1), "05");
  EXPECT_EQ(field(s, 2), "0012");
  EXPECT_EQ(field(s, 3), "  ");  // a zero is left as it is shown
  KSRecord r = stored();
  EXPECT_EQ(r.ST35, 5);
  EXPECT_EQ(r.KS35, Currency::from_int(12));
}

TEST_F(RateMask, EnterInTheLastFieldStoresWhatWasTyped) {
  // The values follow the field order with the highest tier first, so at each Enter the tiers not
  // yet typed are still zero and in order.
  for (const char* value :
       {"14", "4600", "12", "3500", "10", "2000", "8", "1000", "20", "5", "20", "300", "42"})
    term.type(value).enter();
  EXPECT_TRUE(run(rate_mask));
  KSRecord want = valid_rates();
  want.ST17 = 10;
  want.ST10 = 8;
  EXPECT_EQ(stored(), want);
  EXPECT_FALSE(t.win.is_open(1));
}

TEST_F(RateMask, EndThenEnterStoresTheRatesUnchanged) {
  seed(valid_rates());
  term.ext(scan::End).enter();
  EXPECT_TRUE(run(rate_mask));
  EXPECT_EQ(stored(), valid_rates());
}

TEST_F(RateMask, EscStoresNothingThatWasTyped) {
  seed(valid_rates());
  ScreenModel before = t.con.model();
  // 99 and 9999 are above the tiers below them, so the checks let both Downs pass. A refused value
  // would bring up a message box before the Esc was reached.
  term.type("99").ext(scan::Down).type("9999").ext(scan::Down).esc();
  EXPECT_TRUE(run(rate_mask));
  EXPECT_EQ(stored(), valid_rates());
  EXPECT_EQ(t.con.model().cells, before.cells);
}

TEST_F(RateMask, AFifthDigitOverwritesTheFirst) {
  // After "1234" the cursor is back on the field's first column, so "5" replaces "1" and gives
  // 5234. The result still passes the checks, as all other values are zero.
  term.ext(scan::Down).type("12345").pause().ext(scan::End).enter();
  EXPECT_TRUE(run(rate_mask));
  EXPECT_EQ(field(term.shown_at_pause.at(0), 2), "5234");
  EXPECT_EQ(stored().KS35, Currency::from_int(5234));
}

struct OrderCase {
  const char* name;
  // Applied to a copy of the valid row before it is seeded, so the wrong order is already in the
  // store when the mask opens.
  std::function<void(KSRecord&)> change;
  const char* message;  ///< nullptr: the row passes
  // Number from 1 of the field that gets the cursor: the one holding the value that is too large
  // for the value above it. It is 0 where the row passes and is not read then.
  int field;
};

constexpr const char* kRates = "kleinerer Satz muß immer vor größerem liegen";
constexpr const char* kHours = "Reihenfolge der Stunden-Angabe überprüfen";
constexpr const char* kKm = "Km-Angabe für DG kann nicht größer sein als für DR";

// The limits are inclusive. KS10 at 2001 is refused against a KS17 of 2000, while equal rates,
// equal hours and equal kilometres pass.
const OrderCase kOrderCases[] = {
    {"KS28 above KS35",
     [](KSRecord& r) {
       r.KS35 = Currency::from_int(4600);
       r.KS28 = Currency::from_int(5000);
     },
     kRates, 4},
    {"KS17 above KS28", [](KSRecord& r) { r.KS17 = Currency::from_int(3600); }, kRates, 6},
    {"KS10 above KS17", [](KSRecord& r) { r.KS10 = Currency::from_int(2001); }, kRates, 8},
    {"ST28 above ST35",
     [](KSRecord& r) {
       r.ST35 = 12;
       r.ST28 = 14;
     },
     kHours, 3},
    {"ST17 above ST28", [](KSRecord& r) { r.ST17 = 13; }, kHours, 5},
    {"ST10 above ST17", [](KSRecord& r) { r.ST10 = 9; }, kHours, 7},
    {"MINKM above MINENTF", [](KSRecord& r) { r.MINKM = 25; }, kKm, 11},
    {"rates are checked before hours",
     [](KSRecord& r) {
       // Both orders are broken here: 15 hours stand above 14, and the rate 2500 above 2000. The
       // rate is reported in field 8 although the wrong hours stand earlier, in field 3.
       r.ST28 = 15;
       r.KS10 = Currency::from_int(2500);
     },
     kRates, 8},
    {"MINKM equal to MINENTF", [](KSRecord& r) { r.MINKM = 20; }, nullptr, 0},
    {"equal rates and hours",
     [](KSRecord& r) {
       r.KS28 = r.KS35;
       r.ST28 = r.ST35;
     },
     nullptr, 0},
    {"zero in a lower tier",
     [](KSRecord& r) {
       // Zeros below a filled tier count as ordinary smaller values, so a table may use fewer than
       // four tiers.
       r.KS28 = r.KS17 = r.KS10 = Currency{};
       r.ST28 = r.ST17 = r.ST10 = 0;
     },
     nullptr, 0},
};

// Leaving field 1 runs the checks over all thirteen values.
TEST_F(RateMask, OrderChecksRefuseByDownAndEnterButNotByUp) {
  for (const OrderCase& c : kOrderCases) {
    for (Key leave : {Key::extended(scan::Down), Key::character(key::Enter)}) {
      SCOPED_TRACE(std::string(c.name) + (leave.is_extended() ? " by Down" : " by Enter"));
      RateHarness m;
      KSRecord r = valid_rates();
      c.change(r);
      m.seed(r);
      // In a refused case the Enter after the pause answers the message box; the mask then waits
      // in the refused field until the script runs out.
      m.term.key(leave).pause().enter();
      EXPECT_FALSE(m.run(rate_mask));
      const ScreenModel& s = m.term.shown_at_pause.at(0);
      if (c.message) {
        EXPECT_TRUE(shows_message(s, c.message)) << row_of(s, 9);
        EXPECT_EQ(m.cursor(), kField[c.field - 1]);
      } else {
        EXPECT_TRUE(shows_no_message(s));
        // Enter, the key after the move, is the next field's: it passes on to field 3.
        EXPECT_EQ(m.cursor(), kField[2]);
      }
      // The mask never returned, so the seeded row must still be there as it was, in order or not.
      EXPECT_EQ(m.stored(), r);
    }
    SCOPED_TRACE(std::string(c.name) + " by Up");
    RateHarness m;
    KSRecord r = valid_rates();
    c.change(r);
    m.seed(r);
    // Up from field 1 wraps to field 13 without running the checks, even for a row that Down would
    // refuse.
    m.term.ext(scan::Up).pause();
    EXPECT_FALSE(m.run(rate_mask));
    EXPECT_TRUE(shows_no_message(m.term.shown_at_pause.at(0)));
    EXPECT_EQ(m.cursor(), kField[12]);
  }
}

TEST_F(RateMask, TypedRatesOutOfOrderAreRefusedIntoTheirField) {
  // Field 1 stays zero, field 2 gets 4600, and two Downs lead over field 3 to field 4. Its 5000 is
  // above 4600, so the next Down is refused.
  term.ext(scan::Down).type("4600").ext(scan::Down).ext(scan::Down).type("5000");
  term.ext(scan::Down).pause().enter();
  EXPECT_FALSE(run(rate_mask));
  EXPECT_TRUE(shows_message(term.shown_at_pause.at(0), kRates));
  EXPECT_EQ(cursor(), kField[3]);
  // The row of zeros was inserted when the mask opened; the refused values have not reached it.
  EXPECT_EQ(stored(), KSRecord{});
}

TEST_F(RateMask, KeysThatCannotActBeep) {
  term.ext(scan::Down);
  term.ext(scan::Left);                     // on the first column: beep
  term.type("x");                           // ignored
  term.ch(key::Tab);                        // control key: beep
  term.type("12").ext(scan::PgUp).pause();  // beep, back to the first column
  // Three Rights go from column 49 to 52, the field's last. The fourth beeps and returns the
  // cursor to column 49, so the Backspace that follows beeps as well.
  term.ext(scan::Right).ext(scan::Right).ext(scan::Right).ext(scan::Right).pause();
  term.ch(key::Backspace);  // on the first column again: beep
  term.pause();
  EXPECT_FALSE(run(rate_mask));
  // One beep each for Left, Tab, PgUp, the fourth Right and Backspace; the ignored "x" gives none.
  EXPECT_EQ(term.beeps, 5);
  EXPECT_EQ(term.shown_at_pause.at(0).cursor.col, 49);
  EXPECT_EQ(term.shown_at_pause.at(1).cursor.col, 49);  // Right on the last column: beep
  EXPECT_EQ(field(2), "12  ");
}

}  // namespace
}  // namespace velmor::testing
