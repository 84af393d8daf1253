// A stored day corrected and another deleted from the trip list of the real program:
// the changed day is priced again, the rest renumbered 1 to n in VELMOR.DAT.
#include <gtest/gtest.h>

#include "pty_session.h"
#include "store/store.h"
#include "support/example_rates.h"
#include "support/trip_days.h"

namespace velmor::testing {
namespace {

// Reads the rows in the order of SatzNrIndex, so that position k of the result can be compared
// with record number k + 1. The end is tested before each read, so no row is read past the last
// one.
std::vector<ReiseRecord> rows_by_number(Store& store) {
  std::vector<ReiseRecord> rows;
  store.set_index(Table::Reise, "SatzNrIndex");
  for (store.move_first(Table::Reise); !store.at_end(Table::Reise); store.move_next(Table::Reise)) {
    ReiseRecord r;
    store.retrieve_row(r);
    rows.push_back(r);
  }
  return rows;
}

TEST(OverviewJourney, ChangeTheReturnTimeThenDeleteADay) {
  PtySession s;
  // Copies of the rows as inserted; the expected rows at the end are built from them.
  std::vector<ReiseRecord> seeded;
  {
    // The block closes this store before the program starts and opens the same file itself.
    auto store = Store::open_database(s.file("VELMOR.DAT"));
    store->insert_row(example_rates());
    for (int k = 1; k <= 5; ++k) {
      seeded.push_back(trip_day(k, "93050" + std::to_string(k)));
      store->insert_row(seeded.back());
    }
  }
  s.start();
  ASSERT_TRUE(s.wait_for_text(7, "F1 = Übersichten")) << s.dump();

  s.key(TermKey::F1);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
  s.key(TermKey::F1);
  // The list starts at screen row 5, so record 5 in row 9 means that all five days are drawn.
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(9, 8, 3) == "  5" && s.cursor().col == 41; }))
      << s.dump();

  // Record 2 comes back at 19:00 instead of 16:30.
  s.type("2");
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for_text(4, "Satz ändern bzw. löschen")) << s.dump();
  // Four steps down, k from 1 to 4, lead from the first field to the return time.
  for (int k = 1; k < 5; ++k) s.key(TermKey::Down);
  s.type("1900");
  s.key(TermKey::End);
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] {
    return s.row_text(8).find("Soll Satz gelöscht werden ?") != std::string::npos;
  })) << s.dump();
  s.key(TermKey::Enter);  // "Nein": save
  ASSERT_TRUE(s.wait_for([&] {
    return s.row_text(8).find("Soll Satz") == std::string::npos && s.cursor().row == 6 &&
           s.cursor().col == 18;
  })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(3, 8, 3) == "Nr." && s.cursor().col == 41; }))
      << s.dump();
  // Record 2 stands in row 6, one below record 1.
  EXPECT_EQ(s.text_at(6, 23, 11), "08:00 19:00");

  // Record 3 deleted: four days are left.
  s.type("3");
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for_text(4, "Satz ändern bzw. löschen")) << s.dump();
  s.key(TermKey::End);
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] {
    return s.row_text(8).find("Soll Satz gelöscht werden ?") != std::string::npos;
  })) << s.dump();
  // Enter alone would take "Nein", as it did above; Tab moves to "Ja" first.
  s.key(TermKey::Tab);
  s.key(TermKey::Enter);  // "Ja"
  // Row 9 is blank and row 8 shows 4: the former record 5 has moved up and been renumbered.
  ASSERT_TRUE(s.wait_for([&] {
    return s.text_at(9, 8, 3) == "   " && s.text_at(8, 8, 3) == "  4";
  })) << s.dump();

  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for_text(7, "F1 = Übersichten")) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0) << s.dump();

  auto store = Store::open_database(s.file("VELMOR.DAT"));
  const std::vector<ReiseRecord> rows = rows_by_number(*store);
  // The loop below reads rows[0] to rows[3], so a wrong count has to end the test here.
  ASSERT_EQ(rows.size(), 4u);
  ReiseRecord changed = seeded[1];
  changed.BIS = "1900";
  changed.STD = Currency::from_int(11);   // 8:00 to 19:00
  changed.DM = Currency::from_int(3600);  // more than 10 hours: the third tier
  // seeded[2], the deleted record 3, is left out.
  const ReiseRecord expected[] = {seeded[0], changed, seeded[3], seeded[4]};
  for (int k = 0; k < 4; ++k) {
    ReiseRecord e = expected[k];
    // The days after the gap move down by one: seeded[3], stored as 4, is expected as 3.
    e.SATZNR = record_number_text(k + 1);
    EXPECT_EQ(rows[k], e) << "row " << k + 1;
  }
}

}  // namespace
}  // namespace velmor::testing
