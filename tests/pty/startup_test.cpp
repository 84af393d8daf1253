// The real program on a pseudo-terminal: start-up, the main screen, its keys and
// clicks, the ends (Esc, signals) and a database it must refuse.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "expected_screens.h"
#include "store/store.h"
#include "support/files.h"

namespace velmor::testing {
namespace {

/// Started, and the whole main screen is shown.
void start_on_main_screen(PtySession& s) {
  s.start();
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
}

bool cleared_in_grey_on_black(const PtySession& s) {
  for (int r = 1; r <= s.rows(); ++r)
    for (int c = 1; c <= s.cols(); ++c)
      if (!(s.cell(r, c) == ShownCell{" ", 7, 0, false})) return false;
  return true;
}

TEST(Startup, MainScreenCellForCellOnAFreshDatabase) {
  PtySession s;
  start_on_main_screen(s);

  // What the model holds is what the terminal shows; some of it spelled out.
  EXPECT_EQ(s.text_at(1, 1, 3), "╔══");
  EXPECT_EQ(s.cell(1, 80).text, "╗");
  EXPECT_EQ(s.cell(25, 1).text, "╚");
  EXPECT_EQ(s.cell(25, 80).text, "╝");  // the bottom-right cell, drawn without scrolling
  EXPECT_EQ(s.cell(25, 50).text, "╧");
  EXPECT_EQ(s.text_at(3, 4, 22), "Reisekosten-Abrechnung");
  EXPECT_EQ(s.text_at(7, 52, 16), "F1 = Übersichten");
  EXPECT_EQ(s.text_at(15, 52, 16), "F5 = Spesensätze");
  EXPECT_EQ(s.text_at(23, 52, 27), "Esc = Ende bei allen Masken");
  for (auto [row, col] : {std::pair{1, 1}, {3, 4}, {7, 52}, {25, 80}, {12, 30}})
    EXPECT_EQ((std::pair{s.cell(row, col).fg, s.cell(row, col).bg}), (std::pair{15, 1}))
        << row << "," << col;
  for (int col = 18; col < 22; ++col)
    EXPECT_EQ((std::pair{s.cell(6, col).fg, s.cell(6, col).bg}), (std::pair{0, 7})) << col;

  // A fresh VELMOR.DAT was created, an SQLite database.
  EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")).substr(0, 16), std::string("SQLite format 3\0", 16));
  // The normal screen, not the alternate one; mouse reporting on.
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(s.mouse_reporting());
}

TEST(Startup, NoDataMessageByKeyAndByClickThenTheScreenExactlyBack) {
  PtySession s;
  start_on_main_screen(s);
  const ShownScreen before = s.screen();
  const auto cursor = s.cursor();

  const std::function<void()> ways[] = {
      [&] { s.key(TermKey::F1); }, [&] { s.key(TermKey::F2); },           [&] { s.click(7, 52); },
      [&] { s.click(7, 56); },     [&] { s.send("\033[M T'\033[M#T'"); },  // the same click in the old encoding
  };
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    ways[i]();
    ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Noch keine Daten vorhanden"); }))
        << "way " << i << s.dump();
    s.key(TermKey::Enter);
    ASSERT_TRUE(s.wait_for_screen(before)) << "way " << i << s.dump();
    EXPECT_TRUE(s.wait_for([&] { return s.cursor() == cursor; })) << "way " << i << s.dump();
  }
}

TEST(Startup, ClicksOffTheLegendAndOtherExtendedKeysChangeNothing) {
  PtySession s;
  start_on_main_screen(s);
  const ShownScreen before = s.screen();

  // Each input is followed by PgUp: its beep shows that the main loop took everything
  // before it and reads keys again (a message box would take PgUp without a sound).
  struct Case {
    const char* what;
    std::function<void()> input;
    int beeps;  ///< of the input itself
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"click between two legend lines", [&] { s.click(8, 52); }, 0},
      {"click right of the five columns", [&] { s.click(7, 57); }, 0},
      {"click on the first trip field", [&] { s.click(6, 18); }, 0},
      {"click on the left panel", [&] { s.click(20, 30); }, 0},
      {"right click on the legend", [&] { s.click(7, 52, 3); }, 0},
      {"press outside, release on the legend", [&] { s.press(8, 52), s.release(7, 52); }, 0},
      {"Del", [&] { s.key(TermKey::Del); }, 1},
      {"Alt+x, never Esc", [&] { s.send("\033x"); }, 1},
      {"a sequence no key table knows", [&] { s.send("\033[99~"); }, 1},
  };
  for (const Case& c : cases) {
    int bells = s.bells();
    c.input();
    s.key(TermKey::PgUp);
    ASSERT_TRUE(s.wait_for([&] { return s.bells() == bells + c.beeps + 1; })) << c.what << s.dump();
    EXPECT_EQ(s.screen(), before) << c.what << s.dump();
    ASSERT_TRUE(s.running()) << c.what;
  }
}

TEST(Startup, ControlKeysAreCharactersInRawMode) {
  PtySession s;
  start_on_main_screen(s);
  int bells = s.bells();
  // Ctrl+C, Ctrl+Z and Ctrl+\ would end or stop the program, Ctrl+S stop its output.
  s.send("\x03\x1a\x1c\x13");
  s.key(TermKey::PgUp);
  ASSERT_TRUE(s.wait_for([&] { return s.bells() > bells; })) << s.dump();
  s.wait_quiet();
  EXPECT_TRUE(s.running());
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Startup, KeysAsTerminalsSendThemReachTheTripFields) {
  PtySession s;
  start_on_main_screen(s);
  // "€" has no code page 437 code: ignored, not typed (the digits-only field would beep).
  s.type("€0193");
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(6, 18, 4) == "0193"; })) << s.dump();
  s.send("\n");  // Enter as a line feed
  ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 8 && s.cursor().col == 18; })) << s.dump();
  s.type("Jä");
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(8, 18, 3) == "Jä "; })) << s.dump();
  s.send("\x7f");  // Backspace as DEL ...
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(8, 18, 2) == "J "; })) << s.dump();
  s.send("\b");  // ... and as BS
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(8, 18, 2) == "  " && s.cursor().col == 18; }))
      << s.dump();
  EXPECT_EQ(s.bells(), 0);
}

TEST(Startup, EscLeavesAClearedScreenAndStatusZero) {
  PtySession s;
  put_earlier_database(s.dir());
  start_on_main_screen(s);
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(cleared_in_grey_on_black(s)) << s.dump();
  EXPECT_EQ(s.cursor().row, 1);
  EXPECT_EQ(s.cursor().col, 1);
  EXPECT_TRUE(s.cursor().visible);
  EXPECT_FALSE(s.mouse_reporting());
  EXPECT_FALSE(s.alt_screen());
}

TEST(Startup, SignalsEndCleanlyWithTheTerminalRestored) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtySession s;
    put_earlier_database(s.dir());
    start_on_main_screen(s);
    s.signal(sig);
    EXPECT_EQ(s.wait_exit(), 128 + sig) << strsignal(sig);
    EXPECT_TRUE(cleared_in_grey_on_black(s)) << strsignal(sig) << s.dump();
    EXPECT_TRUE(s.cursor().visible) << strsignal(sig);
    EXPECT_FALSE(s.mouse_reporting()) << strsignal(sig);
    // The database was closed: no journal left behind, the file still a database.
    EXPECT_FALSE(std::filesystem::exists(s.file("VELMOR.DAT-journal"))) << strsignal(sig);
    EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")).substr(0, 15), "SQLite format 3");
  }
}

/// A fresh database of the program in which the b-trees of ReiseTable of one type
/// ("table" or "index") are overwritten with garbage: the file still looks like the
/// program's database, and reading those trip days fails.
void write_damaged_database(const std::string& path, const std::string& type) {
  Store::open_database(path);  // created, closed again
  std::vector<int> pages;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT rootpage FROM sqlite_master WHERE type = ? AND tbl_name = 'ReiseTable'", -1, &q,
      nullptr);
  sqlite3_bind_text(q, 1, type.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(q) == SQLITE_ROW) pages.push_back(sqlite3_column_int(q, 0));
  sqlite3_finalize(q);
  sqlite3_close(db);
  ASSERT_FALSE(pages.empty());
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  for (int page : pages) {
    file.seekp(static_cast<std::streamoff>(page - 1) * 4096);
    file << std::string(4096, '\x5A');
  }
}

TEST(Startup, ADamagedFileIsRefusedWithTheCopyToTakeBackAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> write;
    std::vector<std::string> beside;
    std::string said;
  };
  const Case cases[] = {
      {"no database",
       [](const std::string& path) {
         std::string garbage;
         for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
         std::ofstream(path, std::ios::binary) << garbage;
       },
       {"VELMOR.DAT.vor-restore-20270104-052237"},
       "velmor: VELMOR.DAT kann nicht geöffnet werden: die Datei ist keine SQLite-Datenbank; "
       "sie bleibt unverändert.\r\n"
       "Eine Kopie zurückholen: velmor restore DATEI\r\n"},
      {"damaged trip days",
       [](const std::string& path) { write_damaged_database(path, "table"); },
       {"VELMOR.DAT.20270104-052237", "VELMOR.DAT.20270104-052237-2", "VELMOR.DAT.bak-1",
        "VELMOR.DAT.vor-restore-20300101-000000"},
       "velmor: VELMOR.DAT kann nicht geöffnet werden: die Datei ist beschädigt; sie bleibt "
       "unverändert.\r\n"
       "Neueste Kopie zurückholen: velmor restore VELMOR.DAT.20270104-052237-2\r\n"},
  };
  for (const Case& c : cases) {
    PtySession s;
    c.write(s.file("VELMOR.DAT"));
    for (const std::string& name : c.beside) write_file(s.file(name), "Kopie");
    const std::string before = file_bytes(s.file("VELMOR.DAT"));
    s.start();
    EXPECT_EQ(s.wait_exit(), 1) << c.what;
    // The lines on the terminal as it was; the screen was never taken.
    EXPECT_EQ(s.output(), c.said) << c.what;
    EXPECT_TRUE(file_bytes(s.file("VELMOR.DAT")) == before) << c.what;
    for (const std::string& name : c.beside) EXPECT_EQ(file_bytes(s.file(name)), "Kopie");
  }
}

TEST(Startup, AStorageErrorWhileRunningIsSaidAndEndsWithStatusOne) {
  PtySession s;
  write_damaged_database(s.file("VELMOR.DAT"), "index");
  s.start();
  ASSERT_TRUE(s.wait_for([&] {
    return shown_anywhere(s, "Speicherfehler: Daten nicht gespeichert");
  })) << s.dump();
  s.key(TermKey::Enter);
  EXPECT_EQ(s.wait_exit(), 1);
  // The terminal restored, the screen cleared, then one line with the reason in German.
  EXPECT_FALSE(s.mouse_reporting());
  const std::string shown = all_rows(s);
  EXPECT_EQ(shown.rfind("velmor: Speicherfehler: die Datei ist beschädigt", 0), 0u) << s.dump();
  EXPECT_EQ(shown.find("│"), std::string::npos) << s.dump();
}

TEST(Startup, ATooSmallTerminalAsksForMoreRoomUntilItIsResized) {
  PtySession s(PtySession::Options{.rows = 20, .cols = 70});
  s.start();
  ASSERT_TRUE(s.wait_for_text(1, "Fenster zu klein: bitte mindestens 80×25 Zeichen")) << s.dump();
  s.resize(25, 80);
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  // And back: smaller again shows the line, larger again the whole screen.
  s.resize(24, 80);
  ASSERT_TRUE(s.wait_for_text(1, "Fenster zu klein")) << s.dump();
  s.resize(25, 80);
  ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
  // A larger terminal shows the screen at the top left, the rest blank.
  s.resize(30, 100);
  ASSERT_TRUE(s.wait_for([&] {
    for (int r = 1; r <= 30; ++r)
      for (int c = 1; c <= 100; ++c) {
        ShownCell want = r <= 25 && c <= 80 ? expected_main_screen().at(r, c) : ShownCell{};
        if (!(s.cell(r, c) == want)) return false;
      }
    return true;
  })) << s.dump();
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
}

// Other terminal descriptions: 8 colours (bright as bold), no cursor shape, no
// alternate screen, another mouse encoding in the description.
TEST(Startup, TheSameScreenThroughOtherTerminalDescriptions) {
  for (const char* term : {"xterm", "screen-256color", "tmux-256color", "linux"}) {
    PtySession s(PtySession::Options{.term = term});
    put_earlier_database(s.dir());
    s.start();
    EXPECT_TRUE(s.wait_for_screen(expected_main_screen())) << term << s.dump();
    s.click(7, 52);
    EXPECT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Noch keine Daten vorhanden"); }))
        << term << s.dump();
    s.key(TermKey::Enter);
    EXPECT_TRUE(s.wait_for_screen(expected_main_screen())) << term << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << term;
    EXPECT_TRUE(cleared_in_grey_on_black(s)) << term << s.dump();
  }
}

}  // namespace
}  // namespace velmor::testing
