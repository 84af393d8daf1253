// The real program on a pseudo-terminal while another SQLite client holds VELMOR.DAT
// locked: after its wait it asks, Esc leaves the day typed on the screen, and Enter
// after the lock has ended stores the day once.
#include <gtest/gtest.h>

#include "expected_screens.h"
#include "store/store.h"
#include "support/busy_file.h"
#include "support/example_rates.h"

namespace velmor::testing {
namespace {

TEST(BusyFileTerminal, ADayTypedWhileAnotherProgramWritesIsStoredOnceAfterIt) {
  PtySession s;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();

  OtherClient other(s.file("VELMOR.DAT"));
  other.hold_write_lock();
  s.type("0193\rHans Muster\r5\r0800\r1730\r\r12000\r12150\rHamburg\rFirma Beispiel\r\r\r");
  ASSERT_TRUE(s.wait_for_text(9, "VELMOR.DAT wird gerade von einem anderen Programm benutzt."))
      << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(8, 4, 11) == "Vor-/Zuname"; })) << s.dump();
  EXPECT_EQ(s.text_at(20, 18, 7), "Hamburg");
  EXPECT_EQ(s.text_at(22, 18, 14), "Firma Beispiel");
  EXPECT_EQ(s.cursor().row, 24);
  EXPECT_TRUE(other.rows("SELECT count(*) FROM ReiseTable") == std::vector<std::string>{"0"});

  other.end();
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(20, 18, 7) == "       "; })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(other.rows("SELECT SATZNR || ' ' || DATUM || ' ' || trim(ZIEL) FROM ReiseTable"),
            std::vector<std::string>{"  1 930105 Hamburg"});
}

}  // namespace
}  // namespace velmor::testing
