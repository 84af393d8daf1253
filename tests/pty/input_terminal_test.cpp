// What reaches the program from its terminal: bytes that are no UTF-8, keys typed into a
// window too small to show the screen, a job-control stop and continue from the shell,
// a terminal that cannot place its cursor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "expected_screens.h"
#include "pty_session.h"
#include "store/store.h"
#include "support/example_rates.h"
#include "support/files.h"

namespace velmor::testing {
namespace {

std::int32_t rows_in(const std::string& path, Table table) {
  return Store::open_database(path)->row_count(table);
}

// The days stored while the program runs: read as any other SQLite client may, past
// the program's own lock on the file.
int trip_days_stored_meanwhile(const std::string& path) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ReiseTable", -1, &query, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
      count = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return count;
}

bool employee_mask_shown(const PtySession& s) {
  return shown_anywhere(s, " Arbeitnehmer-Angaben ");
}

bool asks_for_room(const PtySession& s) {
  return s.row_text(1).rfind("Fenster zu klein", 0) == 0;
}

// Sends bytes and waits until the program has read them; it reads nothing else while
// it waits for input.
bool sent_and_read(PtySession& s, std::string_view bytes) {
  const long before = s.bytes_read();
  s.send(bytes);
  return before >= 0 &&
         s.watch([&] { return s.bytes_read() >= before + static_cast<long>(bytes.size()); });
}

// The day typed up to the destination field, where the cursor then stands.
constexpr std::string_view kDayUpToDestination = "0193\rHans Muster\r5\r0800\r1730\r120\r";

// A byte that is no UTF-8 is left out alone: the keys after it arrive, the text around
// it is typed as it was, and Esc still ends the program.
TEST(InputTerminal, AByteThatIsNoUtf8LosesNoKeyAfterIt) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a Latin-1 ä", "\xE4"},
      {"a stray 0xFF", "\xFF"},
      {"a lone continuation byte", "\x80"},
      {"an overlong slash", "\xC0\xAF"},
      {"a character broken off", "\xE2\x82"},
  };
  for (const Case& c : cases) {
    PtySession s;
    seed_employee_and_rates(s.file("VELMOR.DAT"));
    s.start();
    ASSERT_TRUE(wait_for_main_screen(s)) << c.what << s.dump();
    s.type(kDayUpToDestination);
    ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 20; })) << c.what << s.dump();
    s.type("K" + c.bytes + "öln\r");
    ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 22; })) << c.what << s.dump();
    EXPECT_EQ(s.text_at(20, 18, 6), "Köln  ") << c.what << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << c.what << s.dump();
  }
}

// Keys typed while the terminal is too small act only once the screen is shown again,
// all of them and in order.
TEST(InputTerminal, KeysTypedIntoATooSmallTerminalActWhenTheScreenIsBack) {
  PtySession s;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  s.resize(20, 70);
  ASSERT_TRUE(s.wait_for([&] { return asks_for_room(s); })) << s.dump();
  // The day, then a click on the screen not shown, dropped.
  ASSERT_TRUE(sent_and_read(s, std::string(kDayUpToDestination) +
                                   "Köln\rFirma Beispiel\rWerk 2\r\r\033[<0;52;7M\033[<0;52;7m"));
  // A resize that is still too small: the line again, with the new size. The program
  // looks at it only once it has done with all it read before, so the day would be
  // stored by now if the keys had acted.
  s.resize(24, 80);
  ASSERT_TRUE(s.wait_for_text(1, "(jetzt 80×24)")) << s.dump();
  EXPECT_EQ(trip_days_stored_meanwhile(s.file("VELMOR.DAT")), 0);

  s.resize(25, 80);
  // Saved, and the mask empty again for the next day, the cursor in its first field.
  ASSERT_TRUE(s.wait_for([&] {
    return s.text_at(7, 52, 16) == "F1 = Übersichten" && s.cursor().row == 10 &&
           s.text_at(8, 18, 11) == "Hans Muster" && s.text_at(20, 18, 4) == "    ";
  })) << s.dump();
  EXPECT_EQ(s.bells(), 0);
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(rows_in(s.file("VELMOR.DAT"), Table::Reise), 1);
}

// A button pressed on the screen and let go while the terminal is too small is not held
// for ever: the release waits with the keys, and the calculator's key acts once the
// screen is back, as the click meant.
TEST(InputTerminal, AButtonLetGoInATooSmallTerminalCountsWhenTheScreenIsBack) {
  PtySession s;
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  s.key(TermKey::F3);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(9, 29, 19) == "│1│ │2│ │3│ │4│ │5│"; }))
      << s.dump();
  ASSERT_EQ(s.text_at(6, 29, 19).find('7'), std::string::npos) << s.dump();
  ASSERT_TRUE(sent_and_read(s, "\033[<0;34;12M"));  // pressed on the "7" box
  s.resize(20, 70);
  ASSERT_TRUE(s.wait_for([&] { return asks_for_room(s); })) << s.dump();
  ASSERT_TRUE(sent_and_read(s, "\033[<0;34;12m"));
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(6, 29, 19).find('7') != std::string::npos; }))
      << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for_screen(expected_main_screen())) << s.dump();
  EXPECT_EQ(s.bells(), 0);
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
}

// The line asking for room fits the terminal: cut off, it would show a wrong size.
TEST(InputTerminal, ATooSmallTerminalIsToldItsSizeInALineThatFits) {
  struct Case {
    int rows, cols;
    const char* line;
  };
  const Case cases[] = {
      {20, 70, "Fenster zu klein: bitte mindestens 80×25 Zeichen (jetzt 70×20)"},
      {15, 60, "Fenster zu klein: mindestens 80×25 (jetzt 60×15)"},
      {10, 40, "Zu klein: mind. 80×25 (jetzt 40×10)"},
      {5, 24, "Zu klein: mind. 80×25"},
      {3, 10, "80×25"},
  };
  PtySession s;
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  for (const Case& c : cases) {
    s.resize(c.rows, c.cols);
    ASSERT_TRUE(s.wait_for([&] {
      std::string row = s.row_text(1);
      return row.substr(0, row.find_last_not_of(' ') + 1) == c.line;
    })) << c.line
        << s.dump();
  }
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
}

// Esc acts at once in a terminal too small for the screen, so that the program can
// always be left: it leaves the mask without storing, or ends the program. Keys
// waiting before it were meant for the screen it leaves: they are dropped with a beep.
TEST(InputTerminal, EscActsAtOnceInATooSmallTerminal) {
  {
    PtySession s(PtySession::Options{.rows = 20, .cols = 70});
    put_earlier_database(s.dir());
    s.start();
    ASSERT_TRUE(s.wait_for([&] { return asks_for_room(s); })) << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << "started too small" << s.dump();
    // The cleared screen could not be drawn; the line asking for room is gone.
    EXPECT_EQ(s.row_text(1), std::string(70, ' ')) << s.dump();
  }
  {
    PtySession s(PtySession::Options{.rows = 20, .cols = 70});
    s.start();
    ASSERT_TRUE(s.wait_for([&] { return asks_for_room(s); })) << s.dump();
    s.key(TermKey::F6);  // would open the employee mask, unseen
    s.type("Kurt Neu\r");
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << "keys before Esc" << s.dump();
    EXPECT_GE(s.bells(), 1);
    EXPECT_EQ(rows_in(s.file("VELMOR.DAT"), Table::AN), 0);
  }
  {
    PtySession s;
    s.start();
    ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
    s.key(TermKey::F6);
    ASSERT_TRUE(s.wait_for([&] { return employee_mask_shown(s); })) << s.dump();
    s.type("Kurt Neu");
    ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Kurt Neu"); })) << s.dump();
    s.resize(20, 70);
    ASSERT_TRUE(s.wait_for([&] { return asks_for_room(s); })) << s.dump();
    s.type("\r");
    s.key(TermKey::Esc);
    // The beep says that the Enter was dropped and the Esc has acted.
    ASSERT_TRUE(s.wait_for([&] { return s.bells() >= 1; })) << "in a mask" << s.dump();
    // Left without storing; back at full size the main screen shows, and waits.
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_for_screen(expected_main_screen())) << "in a mask" << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(rows_in(s.file("VELMOR.DAT"), Table::AN), 0);
  }
}

// Stopped from its shell and continued with fg, the program shows its screen whole
// again and goes on reading keys; while stopped, the shell has its terminal back.
TEST(InputTerminal, AJobControlStopAndContinueGivesTheScreenBack) {
  const std::string shell = "/bin/bash";
  if (!std::filesystem::exists(shell)) GTEST_SKIP() << "no " << shell << " for job control";
  PtySession s(PtySession::Options{.binary = shell, .arguments = {"--norc", "--noprofile"}});
  s.start();
  ASSERT_TRUE(s.wait_for([&] { return !s.row_text(1).empty() && s.row_text(1)[0] != ' '; }))
      << s.dump();
  s.type(std::string("'") + VELMOR_BINARY + "'\r");
  ASSERT_TRUE(s.wait_for_screen(expected_main_screen())) << s.dump();
  ASSERT_TRUE(s.mouse_reporting());

  for (int stop : {SIGTSTP, SIGSTOP}) {
    s.signal_foreground(stop);
    ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Stopped"); })) << stop << s.dump();
    if (stop == SIGTSTP) {
      EXPECT_FALSE(s.mouse_reporting()) << s.dump();
      EXPECT_TRUE(s.cursor().visible);
    }
    s.type("clear; fg\r");
    ASSERT_TRUE(s.wait_for_screen(expected_main_screen())) << stop << s.dump();
    EXPECT_TRUE(s.mouse_reporting()) << stop;
    s.key(TermKey::F6);
    ASSERT_TRUE(s.wait_for([&] { return employee_mask_shown(s); })) << stop << s.dump();
    s.key(TermKey::Esc);
    ASSERT_TRUE(s.wait_for_screen(expected_main_screen())) << stop << s.dump();
  }
  s.key(TermKey::Esc);
  // Typed on at once, the command would follow the Esc within the Esc delay: Alt+e.
  ASSERT_TRUE(s.wait_for([&] { return s.foreground_group() == s.pid(); })) << s.dump();
  s.type("echo status=$?\r");
  ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "status=0"); })) << s.dump();
  s.type("exit\r");
  EXPECT_EQ(s.wait_exit(), 0);
}

// A terminal that cannot place its cursor cannot show the screen: refused at the start
// with one line, as a terminal curses does not know. Nothing could be typed, so a start
// in an empty directory leaves it empty; a file that was there stays.
TEST(InputTerminal, ATerminalWithoutCursorAddressingIsRefusedWithOneLine) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    for (bool earlier_file : {false, true}) {
      PtySession s(PtySession::Options{.term = term});
      if (earlier_file) put_earlier_database(s.dir());
      s.start();
      EXPECT_EQ(s.wait_exit(), 1) << term << s.dump();
      EXPECT_EQ(s.row_text(1).rfind(std::string("velmor: Terminal nicht nutzbar: TERM=") + term, 0),
                0u)
          << term << s.dump();
      EXPECT_EQ(s.output().find('\033'), std::string::npos) << term << s.output();
      EXPECT_EQ(std::count(s.output().begin(), s.output().end(), '\n'), 1) << term << s.output();
      EXPECT_EQ(std::filesystem::exists(s.file("VELMOR.DAT")), earlier_file) << term;
    }
  }
}

}  // namespace
}  // namespace velmor::testing
