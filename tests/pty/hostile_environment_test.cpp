// The real program against what users and their machines do to it: a file it must
// refuse, a file or directory it may not write, a printer file that takes nothing, a
// window resized in the middle of a mask, characters it cannot hold, names full of
// quotes and percent signs, the terminal closed under it. Each time a clear German
// word, and nothing stored is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "expected_screens.h"
#include "fuzz/fuzz_support.h"
#include "pty_session.h"
#include "store/store.h"
#include "support/busy_file.h"
#include "support/device_nodes.h"
#include "support/example_rates.h"
#include "support/files.h"
#include "support/joined.h"
#include "support/trip_days.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"
#include "text/formats.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

/// The cells in which two screens differ, for a failure message.
std::string differences(const ShownScreen& a, const ShownScreen& b) {
  std::string out;
  if (a.rows != b.rows || a.cols != b.cols) return "sizes differ";
  for (int r = 1; r <= a.rows; ++r)
    for (int c = 1; c <= a.cols; ++c)
      if (const ShownCell& was = a.at(r, c), &is = b.at(r, c); !(was == is))
        out += joined(' ', r, ',', c, ":'", was.text, '\'', was.fg, '/', was.bg, " '", is.text,
                      '\'', is.fg, '/', is.bg);
  return out;
}

void start_on_main_screen(PtySession& s) {
  s.start();
  ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << s.dump();
}

/// Lets the user nobody write the file (it was created by the test).
void open_to_everyone(const std::string& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
}

void read_only(const fs::path& path) {
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                      (fs::is_directory(path)
                           ? fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec
                           : fs::perms::none));
}

/// The one line a refusing program writes before it would take the screen.
void expect_one_line_refusal(PtySession& s, std::string_view reason, const char* what) {
  EXPECT_EQ(s.wait_exit(), 1) << what << s.dump();
  EXPECT_EQ(s.row_text(1).rfind("velmor: VELMOR.DAT kann nicht geöffnet werden: ", 0), 0u)
      << what << s.dump();
  EXPECT_NE((s.row_text(1) + s.row_text(2)).find(reason), std::string::npos) << what << s.dump();
  EXPECT_EQ(s.output().find('\033'), std::string::npos) << what << s.output();
  EXPECT_EQ(std::count(s.output().begin(), s.output().end(), '\n'), 1) << what << s.output();
}

// A file the program may not use is refused before the screen is taken, and stays as it
// was (or is not created). File permissions count only for an unprivileged user.
TEST(HostileEnvironment, FilesItMayNotUseAreRefusedWithOneLineAndLeftAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(PtySession&)> prepare;
    const char* reason;
  };
  const Case cases[] = {
      {"another program's database",
       [](PtySession& s) {
         sqlite3* db = nullptr;
         sqlite3_open(s.file("VELMOR.DAT").c_str(), &db);
         sqlite3_exec(db,
                      "CREATE TABLE ReiseTable (id INTEGER PRIMARY KEY, ort TEXT);"
                      "INSERT INTO ReiseTable VALUES (1, 'Köln');",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
         open_to_everyone(s.file("VELMOR.DAT"));
       },
       "keine Datenbank von velmor"},
      {"a read-only VELMOR.DAT",
       [](PtySession& s) {
         seed_employee_and_rates(s.file("VELMOR.DAT"));
         read_only(s.file("VELMOR.DAT"));
       },
       "keine Schreibrechte für die Datei"},
      {"a read-only directory with VELMOR.DAT in it",
       [](PtySession& s) {
         seed_employee_and_rates(s.file("VELMOR.DAT"));
         open_to_everyone(s.file("VELMOR.DAT"));
         read_only(s.dir());
       },
       "das Verzeichnis ist schreibgeschützt"},
      {"a read-only directory without VELMOR.DAT", [](PtySession& s) { read_only(s.dir()); },
       "das Verzeichnis ist schreibgeschützt"},
  };
  for (const Case& c : cases) {
    PtySession s(PtySession::Options{.unprivileged = true});
    if (!s.cannot_run_unprivileged().empty()) GTEST_SKIP() << s.cannot_run_unprivileged();
    c.prepare(s);
    const bool existed = fs::exists(s.file("VELMOR.DAT"));
    const std::string before = file_bytes(s.file("VELMOR.DAT"));
    s.start();
    expect_one_line_refusal(s, c.reason, c.what);
    EXPECT_EQ(fs::exists(s.file("VELMOR.DAT")), existed) << c.what;
    EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")), before) << c.what;
    EXPECT_FALSE(fs::exists(s.file("VELMOR.DAT-journal"))) << c.what;
  }

  // A second velmor on the same file, while the first one runs.
  PtySession first, second;
  start_on_main_screen(first);
  fs::remove(second.dir());
  fs::create_directory_symlink(first.dir(), second.dir());
  second.start();
  expect_one_line_refusal(second, "bereits von einem anderen velmor benutzt", "a second velmor");
  first.key(TermKey::Esc);
  EXPECT_EQ(first.wait_exit(), 0);
  fs::remove(second.dir());
}

// Another program writing in the file while velmor starts is asked about as while it
// runs: Esc ends the start with one line, Enter after the other program is done starts.
TEST(HostileEnvironment, AFileAnotherProgramHoldsAtStartIsAskedAbout) {
  for (const bool try_again : {false, true}) {
    SCOPED_TRACE(try_again ? "tried again" : "given up");
    PtySession s;
    seed_employee_and_rates(s.file("VELMOR.DAT"));
    const std::string before = file_bytes(s.file("VELMOR.DAT"));
    OtherClient other(s.file("VELMOR.DAT"));
    other.hold_exclusive_lock();
    s.start();
    ASSERT_TRUE(s.wait_for_text(9, "VELMOR.DAT wird gerade von einem anderen Programm benutzt."))
        << s.dump();
    if (try_again) {
      other.end();
      s.key(TermKey::Enter);
      ASSERT_TRUE(wait_for_main_screen(s)) << s.dump();
      s.key(TermKey::Esc);
      EXPECT_EQ(s.wait_exit(), 0);
    } else {
      s.key(TermKey::Esc);
      EXPECT_EQ(s.wait_exit(), 1);
      // The one line, as long as the terminal is wide, on the cleared screen.
      EXPECT_EQ(s.row_text(1).rfind("velmor: VELMOR.DAT kann nicht geöffnet werden: ein anderes "
                                    "Programm schreibt",
                                    0),
                0u)
          << s.dump();
      other.end();
    }
    EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")), before);
  }
}

// The tests that run the program as nobody work wherever the checkout lies: here the
// binary sits in a directory only root may enter, as in a home of mode 700.
TEST(HostileEnvironment, TheProgramRunsUnprivilegedFromACheckoutNobodyCanReach) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run the program as another user";
  char pattern[] = "/tmp/velmor-private-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);  // mode 700
  const fs::path private_dir = pattern;
  fs::create_directory(private_dir / "build");
  fs::copy_file(VELMOR_BINARY, private_dir / "build" / "velmor");
  {
    PtySession s(PtySession::Options{.binary = (private_dir / "build" / "velmor").string(),
                                     .unprivileged = true});
    ASSERT_EQ(s.cannot_run_unprivileged(), "");
    start_on_main_screen(s);
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(fs::exists(s.file("VELMOR.DAT")));
  }
  fs::remove_all(private_dir);
}

TEST(HostileEnvironment, AnEmptyVelmorDatIsANewDatabase) {
  PtySession s;
  write_file(s.file("VELMOR.DAT"), "");
  start_on_main_screen(s);
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")).substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(fuzz::check_invariants(s.file("VELMOR.DAT")), "");
  auto store = Store::open_database(s.file("VELMOR.DAT"));
  EXPECT_EQ(store->row_count(Table::Reise), 0);
  store->set_index(Table::Reise, "DatumIndex");  // the indexes are there
}

// The directory made read-only under the running program: the next save cannot write
// its journal. The program asks, Abbrechen leaves the day typed and the file as it was,
// and once the directory may be written again the same Enter stores the day.
TEST(HostileEnvironment, ADirectoryMadeReadOnlyWhileRunningIsAskedAboutAndTheDayKept) {
  PtySession s(PtySession::Options{.unprivileged = true});
  if (!s.cannot_run_unprivileged().empty()) GTEST_SKIP() << s.cannot_run_unprivileged();
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  open_to_everyone(s.file("VELMOR.DAT"));
  start_on_main_screen(s);
  read_only(s.dir());
  const std::string before = file_bytes(s.file("VELMOR.DAT"));

  s.type("0193\rHans Muster\r5\r0800\r1730\r120\rKöln\rFirma Beispiel\r\r\r");
  ASSERT_TRUE(s.wait_for([&] {
    return shown_anywhere(s, "Speicherfehler: das Verzeichnis ist schreibgeschützt");
  })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << s.dump();
  EXPECT_EQ(s.text_at(20, 18, 4), "Köln");
  EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")), before);

  fs::permissions(s.dir(), fs::perms::all);
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(20, 18, 4) == "    "; })) << s.dump();
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_FALSE(s.mouse_reporting());
  EXPECT_EQ(all_rows(s).find("velmor:"), std::string::npos) << s.dump();
  EXPECT_EQ(fuzz::check_invariants(s.file("VELMOR.DAT")), "");
  EXPECT_EQ(OtherClient(s.file("VELMOR.DAT")).rows("SELECT trim(ZIEL) FROM ReiseTable"),
            std::vector<std::string>{"Köln"});
}

// The printer file takes nothing: the message, the menu as it was typed, the database
// unchanged; once the file takes lines again the same keys print the statement whole.
TEST(HostileEnvironment, AnUnwritablePrinterFileIsSaidAndNothingElseIsLost) {
  const std::string old_print = "an earlier print\r\n\f";
  struct Case {
    const char* what;
    bool unprivileged;
    std::function<void(PtySession&)> block, unblock;
    std::string kept;  ///< what VELMOR.PRN holds before the statement, once it prints
  };
  const Case cases[] = {
      {"VELMOR.PRN a directory", false,
       [](PtySession& s) { fs::create_directory(s.file("VELMOR.PRN")); },
       [](PtySession& s) { fs::remove(s.file("VELMOR.PRN")); }, ""},
      {"VELMOR.PRN on a full disk", false,
       [](PtySession& s) { fs::create_symlink(full_device(), s.file("VELMOR.PRN")); },
       [](PtySession& s) { fs::remove(s.file("VELMOR.PRN")); }, ""},
      {"VELMOR.PRN read-only", true,
       [&](PtySession& s) {
         write_file(s.file("VELMOR.PRN"), old_print);
         read_only(s.file("VELMOR.PRN"));
       },
       [](PtySession& s) { open_to_everyone(s.file("VELMOR.PRN")); }, old_print},
  };
  const std::string statement = golden("statement_may93.txt");
  for (const Case& c : cases) {
    PtySession s(PtySession::Options{.unprivileged = c.unprivileged});
    if (!s.cannot_run_unprivileged().empty()) {
      std::printf("%s: skipped, %s\n", c.what, s.cannot_run_unprivileged().c_str());
      continue;
    }
    {
      std::unique_ptr<Store> store = Store::open_database(s.file("VELMOR.DAT"));
      seed_fixture(*store);
    }
    open_to_everyone(s.file("VELMOR.DAT"));
    c.block(s);
    const std::string database = file_bytes(s.file("VELMOR.DAT"));
    start_on_main_screen(s);

    ASSERT_NO_FATAL_FAILURE(fill_print_menu(s)) << c.what;
    s.key(TermKey::F1);
    ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Drucker antwortet nicht"); }))
        << c.what << s.dump();
    s.key(TermKey::Enter);
    // The menu as typed, the cursor in the name field.
    ASSERT_TRUE(s.wait_for([&] {
      return s.text_at(11, 18, 6) == "010593" && s.text_at(11, 26, 6) == "310593" &&
             s.text_at(11, 34, 11) == "Anna Berger" && s.cursor().row == 11 && s.cursor().col == 34;
    })) << c.what
        << s.dump();
    if (!c.kept.empty()) {
      EXPECT_EQ(file_bytes(s.file("VELMOR.PRN")), c.kept) << c.what;
    }

    c.unblock(s);
    s.key(TermKey::F1);
    const std::string expected = c.kept + statement;
    EXPECT_TRUE(s.wait_for([&] {
      return file_bytes(s.file("VELMOR.PRN")).size() >= expected.size() &&
             !shown_anywhere(s, "Drucker antwortet nicht");
    })) << c.what
        << s.dump();
    EXPECT_EQ(file_bytes(s.file("VELMOR.PRN")), expected) << c.what;

    s.key(TermKey::Esc);
    ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << c.what << s.dump();
    s.key(TermKey::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << c.what;
    EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")), database) << c.what;
  }
}

// Too small in the middle of the employee mask and of a message box in it: the line
// asking for room, then the mask exactly as it was, and typing goes on where it stopped.
TEST(HostileEnvironment, AResizeInTheMiddleOfAMaskGivesTheMaskBackWhole) {
  PtySession s;
  start_on_main_screen(s);
  s.key(TermKey::F6);
  ASSERT_TRUE(s.wait_for_text(7, " Arbeitnehmer-Angaben ")) << s.dump();
  s.type("Kurt Neu");
  // Typed whole: the cursor stands behind the name.
  ASSERT_TRUE(s.wait_for([&] {
    const std::size_t at = s.row_text(9).find(": Kurt Neu");
    return at != std::string::npos && s.cursor().row == 9 &&
           s.text_at(9, s.cursor().col - 8, 8) == "Kurt Neu";
  })) << s.dump();

  auto shrink_and_grow = [&](const char* where) {
    // An update can reach the terminal in parts (opening the box takes the shadow
    // from the window under it, at the bottom); the screen to come back is the whole one.
    s.wait_quiet();
    const ShownScreen before = s.screen();
    const PtySession::Cursor cursor = s.cursor();
    for (auto [rows, cols] : {std::pair{20, 70}, {25, 79}, {24, 80}}) {
      s.resize(rows, cols);
      ASSERT_TRUE(s.wait_for_text(1, "Fenster zu klein: bitte mindestens 80×25 Zeichen"))
          << where << " " << rows << "x" << cols << s.dump();
      s.resize(25, 80);
      // Where a hidden cursor stands does not count.
      ASSERT_TRUE(s.wait_for([&] {
        return s.screen() == before && s.cursor().visible == cursor.visible &&
               (!cursor.visible || s.cursor() == cursor);
      })) << where
          << " " << rows << "x" << cols << s.dump() << differences(before, s.screen());
    }
  };
  shrink_and_grow("in the name field");

  s.key(TermKey::Enter);
  s.key(TermKey::Enter);  // no street
  // The whole box, down to its bottom line, and the cursor hidden.
  ASSERT_TRUE(s.wait_for([&] {
    return shown_anywhere(s, "Straße eingeben") && shown_anywhere(s, "└──────────────────┘") &&
           !s.cursor().visible;
  })) << s.dump();
  shrink_and_grow("in the message box");

  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return !shown_anywhere(s, "Straße eingeben"); })) << s.dump();
  s.type("Am Hang 4\r12345\rNeustadt\rFinanzamt Neustadt\r12340\r");
  ASSERT_TRUE(s.wait_for([&] { return !shown_anywhere(s, "Kurt Neu"); })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);

  auto store = Store::open_database(s.file("VELMOR.DAT"));
  ASSERT_EQ(store->row_count(Table::AN), 1);
  ANRecord an;
  store->move_first(Table::AN);
  store->retrieve_row(an);
  EXPECT_EQ(an.ANNAME.view(), fixed_width("Kurt Neu", 25));
  EXPECT_EQ(an.ANSTRASSE.view(), fixed_width("Am Hang 4", 25));
  EXPECT_EQ(an.ANFIPLZ.view(), "12340");
}

/// The trip days' columns as the file holds them (UTF-8).
std::vector<std::vector<std::string>> trip_columns(const std::string& path, const char* columns) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db,
                     (std::string("SELECT ") + columns + " FROM ReiseTable ORDER BY rowid").c_str(),
                     -1, &q, nullptr);
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(q) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < sqlite3_column_count(q); ++c)
      row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, c)));
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return rows;
}

// A character code page 437 has no code for is ignored where it is typed; the others
// of the same text, umlauts and the Greek letters the code page has, are stored.
TEST(HostileEnvironment, CharactersWithoutACodePage437CodeAreIgnoredInTextFields) {
  PtySession s;
  seed_employee_and_rates(s.file("VELMOR.DAT"));
  start_on_main_screen(s);
  s.type("0193\rHans Muster\r5\r0800\r1730\r120\r");
  ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 20; })) << s.dump();
  const int bells = s.bells();
  // The euro sign, an emoji, a Chinese character, a combining accent, a letter of
  // another alphabet: none of them is in the code page.
  s.type("K€ö😀ln 日Ωß");
  s.type("Caf\u00e9 e\u0301 \u0416\r");
  ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 22; })) << s.dump();
  EXPECT_EQ(s.text_at(20, 18, 30), "Köln ΩßCafé e" + std::string(17, ' '));
  EXPECT_EQ(s.bells(), bells);
  s.type("Müller & Söhne\r\r\r");
  ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 10; })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);

  const auto rows = trip_columns(s.file("VELMOR.DAT"), "ZIEL, KUNDE");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Köln ΩßCafé e" + std::string(17, ' '));
  EXPECT_EQ(rows[0][1], "Müller & Söhne" + std::string(16, ' '));
}

// Quotes, percent signs, underscores and semicolons are only characters: the employee is
// stored with them, found by them for a trip day and a printed list, and "A%" finds
// nobody, not the employee whose name starts with A.
TEST(HostileEnvironment, NamesWithQuotesPercentSignsAndSemicolonsAreStoredAndFoundExactly) {
  const std::string name = "D'Arcy \"Bo\"; 50%_x";
  PtySession s;
  {
    auto store = Store::open_database(s.file("VELMOR.DAT"));
    store->insert_row(example_rates());
    store->insert_row(fixture_employer());
    ANRecord anna;
    anna.ANNAME = "Anna Berg";
    store->insert_row(anna);
    store->insert_row(trip_day(1, "930505", "Anna Berg"));
  }
  start_on_main_screen(s);

  s.key(TermKey::F6);
  ASSERT_TRUE(s.wait_for_text(7, " Arbeitnehmer-Angaben ")) << s.dump();
  s.type(name + "\rWeg 1\r12345\rNeustadt\rFinanzamt\r12340\r");
  ASSERT_TRUE(s.wait_for([&] { return !shown_anywhere(s, name); })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << s.dump();

  s.type("0593\r" + name + "\r6\r0800\r1730\r120\rKoeln\rKunde\r\r\r");
  ASSERT_TRUE(s.wait_for([&] { return s.cursor().row == 10 && s.text_at(20, 18, 5) == "     "; }))
      << s.dump();
  EXPECT_FALSE(shown_anywhere(s, "Name Noch nicht angelegt"));

  // The trip overview lists the day of that name, and only that one.
  s.key(TermKey::F1);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
  s.type("\r\r" + name);
  s.key(TermKey::F1);
  ASSERT_TRUE(s.wait_for([&] {
    return s.text_at(3, 8, 3) == "Nr." && s.cursor().col == 41 && s.text_at(5, 8, 3) == "  2";
  })) << s.dump();
  EXPECT_EQ(s.text_at(6, 8, 3), "   ") << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << s.dump();

  // The print menu finds nobody for "A%", and the trip list of the name.
  s.key(TermKey::F2);
  ASSERT_TRUE(s.wait_for_text(5, " Drucken ")) << s.dump();
  s.type("010593\r310593\rA%");
  s.key(TermKey::F2);
  ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Name oder Firma nicht vorhanden"); }))
      << s.dump();
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return !shown_anywhere(s, "Name oder Firma"); })) << s.dump();
  EXPECT_FALSE(fs::exists(s.file("VELMOR.PRN")));
  s.type(name);
  s.key(TermKey::F2);
  ASSERT_TRUE(s.wait_for([&] {
    return file_bytes(s.file("VELMOR.PRN")).find('\f') != std::string::npos;
  })) << s.dump();
  const std::string printed = file_bytes(s.file("VELMOR.PRN"));
  EXPECT_NE(printed.find(name), std::string::npos) << printed;
  EXPECT_NE(printed.find("Koeln"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Anna Berg"), std::string::npos) << printed;
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return on_main_screen(s); })) << s.dump();
  s.key(TermKey::Esc);
  ASSERT_EQ(s.wait_exit(), 0);

  auto store = Store::open_database(s.file("VELMOR.DAT"));
  store->set_index(Table::AN, "NameIndex");
  store->seek_equal(Table::AN, name);
  ANRecord found;
  store->retrieve_row(found);
  EXPECT_EQ(found.ANNAME.view(), fixed_width(name, 25));
  EXPECT_EQ(found.ANSTRASSE.view(), fixed_width("Weg 1", 25));
  const auto rows = trip_columns(s.file("VELMOR.DAT"), "SATZNR, NAME, DATUM");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"  2", fixed_width(name, 25), "930506"}));
}

// The terminal window closed while the program waits: it ends at once with the status
// of SIGHUP, writes nothing of what was being typed and leaves a closed database.
TEST(HostileEnvironment, TheTerminalClosedUnderTheProgramEndsItCleanly) {
  struct Case {
    const char* what;
    std::function<void(PtySession&)> bring_there;
  };
  const Case cases[] = {
      {"on the main screen, a day half typed",
       [](PtySession& s) {
         s.type("0193\rHans Muster\r5\r08");
         ASSERT_TRUE(s.wait_for([&] { return s.text_at(12, 18, 2) == "08"; })) << s.dump();
       }},
      {"in the change mask, a field changed",
       [](PtySession& s) {
         s.key(TermKey::F1);
         ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
         s.key(TermKey::F1);
         ASSERT_TRUE(s.wait_for([&] { return s.text_at(3, 8, 3) == "Nr."; })) << s.dump();
         s.type("1\r");
         ASSERT_TRUE(s.wait_for_text(4, "Satz ändern bzw. löschen")) << s.dump();
         s.key(TermKey::Down);
         s.type("Kurt");
         s.key(TermKey::End);
         s.key(TermKey::Enter);
         ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Soll Satz gelöscht werden ?"); }))
             << s.dump();
       }},
      {"in a message box",
       [](PtySession& s) {
         s.type("1393\r");
         ASSERT_TRUE(s.wait_for([&] { return shown_anywhere(s, "Monatsangabe überprüfen"); }))
             << s.dump();
       }},
  };
  for (const Case& c : cases) {
    PtySession s;
    seed_employee_and_rates(s.file("VELMOR.DAT"));
    {
      auto store = Store::open_database(s.file("VELMOR.DAT"));
      store->insert_row(trip_day(1, "930105", "Hans Muster"));
    }
    const std::string before = file_bytes(s.file("VELMOR.DAT"));
    start_on_main_screen(s);
    c.bring_there(s);
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << c.what;
    s.hang_up();
    EXPECT_EQ(s.wait_exit(), 128 + SIGHUP) << c.what;
    EXPECT_FALSE(fs::exists(s.file("VELMOR.DAT-journal"))) << c.what;
    EXPECT_EQ(file_bytes(s.file("VELMOR.DAT")), before) << c.what;
  }
}

}  // namespace
}  // namespace velmor::testing
