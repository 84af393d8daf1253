// The real program on a pseudo-terminal under a file-size limit (`ulimit -S -f 4`), so
// that saving a day fails: it asks "Speicherfehler: …" with the reason in German, Abbrechen
// leaves the day typed and nothing stored, Nochmal once there is room stores it once, and
// the program goes on until the user leaves it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "fuzz/fuzz_support.h"
#include "pty_session.h"
#include "store/file_checks.h"
#include "support/busy_file.h"
#include "support/example_rates.h"

namespace velmor::testing {
namespace {

TEST(StorageFaultTerminal, ADaySavedPastAFileSizeLimitIsAskedAboutKeptAndStoredOnceThereIsRoom) {
  PtySession s(PtySession::Options{.file_size_limit = 4096});
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  OtherClient other(s.file("VELMOR.DAT"));
  const auto stored = [&] {
    return other.rows("SELECT SATZNR || ' ' || DATUM || ' ' || trim(ZIEL) FROM ReiseTable");
  };
  const std::string question = "Speicherfehler: " + errno_reason(EFBIG);

  s.type("0193\rHans Muster\r5\r0800\r1730\r\r12000\r12150\rHamburg\rFirma Beispiel\r\r\r");
  ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, question); })) << s.dump();
  EXPECT_TRUE(shown_anywhere(s, "Enter = nochmal versuchen   Esc = abbrechen")) << s.dump();
  EXPECT_TRUE(shown_anywhere(s, "< Nochmal >")) << s.dump();
  EXPECT_TRUE(shown_anywhere(s, "< Abbrechen >")) << s.dump();

  // Abbrechen: the day stays typed, nothing of it stored.
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return !shown_anywhere(s, question); })) << s.dump();
  EXPECT_TRUE(on_main_screen(s)) << s.dump();
  EXPECT_EQ(s.text_at(20, 18, 7), "Hamburg");
  EXPECT_EQ(s.text_at(22, 18, 14), "Firma Beispiel");
  EXPECT_EQ(s.cursor().row, 24);
  EXPECT_EQ(stored(), std::vector<std::string>{});

  // Enter in the last field saves again; still no room, the same question. Nochmal once
  // there is room stores the day once.
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, question); })) << s.dump();
  s.lift_file_size_limit();
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(20, 18, 7) == "       "; })) << s.dump();
  EXPECT_FALSE(shown_anywhere(s, question)) << s.dump();
  EXPECT_EQ(stored(), std::vector<std::string>{"  1 930105 Hamburg"});

  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(all_rows(s).find("velmor:"), std::string::npos) << s.dump();
  EXPECT_EQ(stored(), std::vector<std::string>{"  1 930105 Hamburg"});
  EXPECT_EQ(fuzz::check_invariants(s.file("VELMOR.DAT")), "");
}

}  // namespace
}  // namespace velmor::testing
