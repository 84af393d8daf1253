// The first journey of a new user, by keyboard only: the rates, one employee, the
// employer and then a trip day entered in an empty directory end up as rows of VELMOR.DAT.
#include <gtest/gtest.h>

#include <initializer_list>

#include "expected_screens.h"
#include "pty_session.h"
#include "store/store.h"

namespace velmor::testing {
namespace {

void type_fields(PtySession& s, std::initializer_list<const char*> values) {
  for (const char* v : values) {
    s.type(v);
    s.key(TermKey::Enter);
  }
}

/// The main screen is whole again: no window covers the legend or the heading.
bool back_on_main_screen(const PtySession& s) {
  return s.text_at(7, 52, 16) == "F1 = Übersichten" &&
         s.text_at(15, 52, 16) == "F5 = Spesensätze" && s.text_at(21, 52, 9) == "F8 = Info";
}

TEST(FirstJourney, RatesEmployeeEmployerAndATripDayTypedInAnEmptyDirectoryAreStored) {
  PtySession s;
  s.start();
  ASSERT_TRUE(s.wait_for([&] { return back_on_main_screen(s); })) << s.dump();

  s.key(TermKey::F5);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(9, 26, 27) == "Tagegeld-Berechnungstabelle"; }))
      << s.dump();
  type_fields(
      s, {"14", "4600", "12", "3500", "10", "2000", "8", "1000", "20", "5", "20", "300", "42"});
  ASSERT_TRUE(s.wait_for([&] { return back_on_main_screen(s); })) << s.dump();

  s.key(TermKey::F6);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(7, 26, 22) == " Arbeitnehmer-Angaben "; }))
      << s.dump();
  type_fields(s, {"Anna Muster", "Lindenallee 12", "12345", "Musterstadt", "Finanzamt Musterstadt",
                  "12340"});
  // Stored, the mask starts anew with blank fields; a lone Esc then leaves it.
  ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 9 && s.text_at(19, 30, 5) == "     "; }))
      << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return back_on_main_screen(s); })) << s.dump();

  s.key(TermKey::F4);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 19, 10) == "Anrede   :"; })) << s.dump();
  type_fields(s, {"Firma", "Muster & Sohn", "Elektroinstallation", "Inhaber M. Muster",
                  "Hauptstr. 3", "12345", "Musterstadt", "Finanzamt Musterstadt", "12340"});
  ASSERT_TRUE(s.wait_for([&] {
    return back_on_main_screen(s) && s.text_at(3, 27, 17) == "für Muster & Sohn";
  })) << s.dump();

  // A day on the main screen: the employee and the rates just entered are what it needs.
  s.type("0193\rAnna Muster\r5\r0800\r1730\r\r12000\r12150\rKöln\rFirma Beispiel\r\r\r");
  ASSERT_TRUE(s.wait_for([&] {
    return s.text_at(17, 18, 6) == "12150 " && s.cursor().row == 10 && s.cursor().col == 18;
  })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0) << s.dump();

  auto store = Store::open_database(s.file("VELMOR.DAT"));
  ASSERT_EQ(store->row_count(Table::KS), 1);
  KSRecord ks;
  store->move_first(Table::KS);
  store->retrieve_row(ks);
  EXPECT_EQ(ks.ST35, 14);
  EXPECT_EQ(ks.KS35, Currency::from_int(4600));
  EXPECT_EQ(ks.KS10, Currency::from_int(1000));
  EXPECT_EQ(ks.MINKM, 20);
  EXPECT_EQ(ks.KMGELD, 42);

  ASSERT_EQ(store->row_count(Table::AN), 1);
  ANRecord an;
  store->move_first(Table::AN);
  store->retrieve_row(an);
  EXPECT_EQ(an.ANNAME.view(), "Anna Muster              ");
  EXPECT_EQ(an.ANFIPLZ.view(), "12340");

  ASSERT_EQ(store->row_count(Table::AG), 1);
  AGRecord ag;
  store->move_first(Table::AG);
  store->retrieve_row(ag);
  EXPECT_EQ(ag.AGTITEL.view(), "Muster & Sohn            ");
  EXPECT_EQ(ag.AGSTRASSE.view(), "Hauptstr. 3              ");
  EXPECT_EQ(ag.AGPLZ.view(), "12345");

  ASSERT_EQ(store->row_count(Table::Reise), 1);
  ReiseRecord day;
  store->move_first(Table::Reise);
  store->retrieve_row(day);
  EXPECT_EQ(day.NAME, an.ANNAME);
  EXPECT_EQ(day.DATUM.view(), "930105");
  EXPECT_EQ(day.DR.view(), "DR");
  EXPECT_EQ(day.DM, ks.KS10);  // 9.5 hours: above ST10, not above ST17
}

}  // namespace
}  // namespace velmor::testing
