// The real program makes each report's PDF with the converter beside it; a converter
// that is missing or hangs is said in the print menu, and the program goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "expected_screens.h"
#include "support/files.h"
#include "support/test_app.h"
#include "tests/reports/fixture.h"
#include "tests/reports/report_test.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

/// The print menu open on Anna Berger's May 1993.
void open_print_menu(PtySession& s) {
  {
    std::unique_ptr<Store> store = Store::open_database(s.file("VELMOR.DAT"));
    seed_fixture(*store);
  }
  s.start();
  ASSERT_TRUE(s.wait_for_text(3, "Reisekosten-Abrechnung")) << s.dump();
  fill_print_menu(s);
}

/// Esc out of the menu, then out of the program.
void leave(PtySession& s) {
  s.key(TermKey::Esc);
  ASSERT_TRUE(s.wait_for([&] { return s.row_text(5).find("Drucken") == std::string::npos; }))
      << s.dump();
  s.key(TermKey::Esc);
  EXPECT_EQ(s.wait_exit(), 0);
}

/// Every file in the session's directory but the database.
std::set<std::string> files_beside_the_database(const PtySession& s) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(s.dir()))
    if (entry.path().filename() != "VELMOR.DAT") names.insert(entry.path().filename().string());
  return names;
}

/// A copy of the program in a directory of its own, with the converter given (a shell
/// script) or none beside it; the session's PATH has none either.
class ProgramCopy {
 public:
  explicit ProgramCopy(const char* converter_script = nullptr) {
    fs::create_directories(dir_.path);
    fs::copy_file(VELMOR_BINARY, binary());
    if (converter_script != nullptr) {
      write_file(dir_.file("velmor-pdf"), std::string("#!/bin/sh\n") + converter_script + "\n");
      fs::permissions(dir_.file("velmor-pdf"), fs::perms::owner_all | fs::perms::group_exec |
                                                   fs::perms::group_read | fs::perms::others_exec |
                                                   fs::perms::others_read);
    }
  }
  std::string binary() const { return dir_.file("velmor"); }

 private:
  TempDir dir_;
};

TEST(PrintedPdf, EachReportBecomesAPdfBesideVelmorPrn) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(open_print_menu(s));
  for (TermKey key : {TermKey::F1, TermKey::F2, TermKey::F3}) s.key(key);
  const std::set<std::string> expected{"VELMOR.PRN", "Abrechnung_010593-310593_Anna_Berger.pdf",
                                       "Fahrtenliste_010593-310593_Anna_Berger.pdf",
                                       "Kundenliste_010593-310593_Anna_Berger.pdf"};
  EXPECT_TRUE(s.wait_for([&] { return files_beside_the_database(s) == expected; })) << s.dump();
  for (const std::string& name : expected) {
    if (!name.ends_with(".pdf")) continue;
    EXPECT_TRUE(file_bytes(s.file(name)).starts_with("%PDF-")) << name;
  }
  EXPECT_EQ(file_bytes(s.file("VELMOR.PRN")), golden("statement_may93.txt") +
                                                  golden("trip_list_may93.txt") +
                                                  golden("customer_list_may93.txt"));
  // Nothing was said: the menu is as it was, ready for the next report.
  EXPECT_FALSE(shown_anywhere(s, "PDF")) << s.dump();
  leave(s);
}

TEST(PrintedPdf, AMissingConverterIsSaidAtTheFirstPrintOnly) {
  const ProgramCopy alone;
  PtySession s(PtySession::Options{.binary = alone.binary()});
  ASSERT_NO_FATAL_FAILURE(open_print_menu(s));
  s.key(TermKey::F1);
  ASSERT_TRUE(s.wait_for([&] {
    return shown_anywhere(s, "PDF nicht erstellt: velmor-pdf ist nicht installiert");
  })) << s.dump();
  s.key(TermKey::Enter);
  s.key(TermKey::F1);
  const std::string twice = golden("statement_may93.txt") + golden("statement_may93.txt");
  ASSERT_TRUE(s.wait_for([&] { return file_bytes(s.file("VELMOR.PRN")) == twice; })) << s.dump();
  EXPECT_TRUE(s.wait_quiet());
  EXPECT_FALSE(shown_anywhere(s, "PDF")) << s.dump();
  EXPECT_EQ(files_beside_the_database(s), std::set<std::string>{"VELMOR.PRN"});
  leave(s);
}

/// The program's children, as the kernel lists them: a zombie is one too.
std::string children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string children;
  std::getline(in, children);
  return children;
}

TEST(PrintedPdf, AConverterThatHangsIsEndedAndTheMenuGoesOn) {
  const ProgramCopy hanging("exec sleep 60");
  PtySession s(PtySession::Options{.binary = hanging.binary()});
  ASSERT_NO_FATAL_FAILURE(open_print_menu(s));
  s.key(TermKey::F1);
  ASSERT_TRUE(s.wait_for(
      [&] { return shown_anywhere(s, "PDF nicht erstellt: velmor-pdf antwortet nicht"); },
      std::chrono::seconds(15)))
      << s.dump();
  EXPECT_EQ(children_of(s.pid()), "");
  EXPECT_EQ(files_beside_the_database(s), std::set<std::string>{"VELMOR.PRN"});
  EXPECT_EQ(file_bytes(s.file("VELMOR.PRN")), golden("statement_may93.txt"));
  s.key(TermKey::Enter);
  ASSERT_TRUE(s.wait_for([&] { return !shown_anywhere(s, "PDF"); })) << s.dump();
  EXPECT_EQ(s.text_at(11, 18, 6), "010593");
  leave(s);
}

}  // namespace
}  // namespace velmor::testing
