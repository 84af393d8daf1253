// The employer, rate and employee masks when their save fails on the storage (here a
// file-size limit): the question, then Abbrechen leaves the mask open with what was typed
// and the file as it was, and once there is room the same keys store it.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "masterdata/masks.h"
#include "store/file_checks.h"
#include "support/busy_file.h"
#include "support/example_rates.h"
#include "support/file_size_limit.h"
#include "support/screen_text.h"
#include "support/test_app.h"
#include "ui/busy_file.h"

namespace velmor::testing {
namespace {

ANRecord employee(std::string_view name) {
  ANRecord r;
  r.ANNAME = name;
  r.ANSTRASSE = "Hauptstr. 1";
  r.ANPLZ = "12345";
  r.ANORT = "Musterstadt";
  r.ANFIAMT = "Finanzamt Musterstadt";
  r.ANFIPLZ = "12340";
  return r;
}

void two_employees(Store& store) {
  store.insert_row(employee("Anna Aal"));
  store.insert_row(employee("Hans Muster"));
}

/// A mask's save under the limit: the keys before it and the keys that save, which save
/// again from where the mask stands after Abbrechen; a field they changed, and what the
/// file holds of it.
struct Case {
  const char* what;
  void (*mask)(App&);
  void (*seed)(Store&);
  void (*type)(PausingTerminal&);
  void (*save)(PausingTerminal&);
  int row, col;
  std::string shown;  ///< what the field shows once typed, code page 437
  std::string query;  ///< the first column of each row: what the file holds
  std::vector<std::string> before, after;
};

void end_and_enter(PausingTerminal& term) {
  term.ext(scan::End).enter();
}

TEST(StorageFault, AMasterdataSaveGivenUpKeepsTheMaskAsItWasTyped) {
  const Case cases[] = {
      {"the employer",
       employer_mask,
       [](Store& s) { s.insert_row(AGRecord{}); },
       [](PausingTerminal& term) { term.type("Herr"); },
       end_and_enter,
       5,
       30,
       "Herr  ",
       "SELECT trim(AGANREDE) FROM AGTable",
       {""},
       {"Herr"}},
      {"the rates",
       rate_mask,
       [](Store& s) { s.insert_row(example_rates()); },
       [](PausingTerminal& term) { term.type("14"); },
       end_and_enter,
       11,
       39,
       "14",
       "SELECT ST35 FROM KSTable",
       {"12"},
       {"14"}},
      {"a new employee",
       employee_mask,
       [](Store&) {},
       [](PausingTerminal& term) { term.type("Eva Schmidt\rWeg 2\r12345\rOrt\rFinanzamt\r54321"); },
       [](PausingTerminal& term) { term.enter(); },
       9,
       30,
       "Eva Schmidt",
       "SELECT trim(ANNAME) FROM ANTable",
       {},
       {"Eva Schmidt"}},
      // The second employee, shown by PgDn.
      {"an employee changed",
       employee_mask,
       two_employees,
       [](PausingTerminal& term) { term.ext(scan::PgDn).ext(scan::Down).type("Neuer Weg 5"); },
       // "Nein" to the question whether to delete: kept with what the fields show.
       [](PausingTerminal& term) { term.ext(scan::End).enter().enter(); },
       11,
       30,
       "Neuer Weg 5",
       "SELECT trim(ANSTRASSE) FROM ANTable",
       {"Hauptstr. 1", "Hauptstr. 1"},
       {"Hauptstr. 1", "Neuer Weg 5"}},
      {"an employee deleted",
       employee_mask,
       two_employees,
       [](PausingTerminal& term) { term.ext(scan::PgDn); },
       [](PausingTerminal& term) { term.ext(scan::End).enter().ch(key::Tab).enter(); },
       9,
       30,
       "Hans Muster",
       "SELECT trim(ANNAME) FROM ANTable",
       {"Anna Aal", "Hans Muster"},
       {"Anna Aal"}},
  };
  const std::string question = "Speicherfehler: " + errno_reason(EFBIG);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BasicTestApp<PausingTerminal> t;
    c.seed(t.store());
    OtherClient other(t.dir.file("VELMOR.DAT"));
    t.store().set_retry_prompt([&](const Holdup& h) { return ask_to_try_again(t.win, h); });
    std::optional<FileSizeLimit> limit;
    limit.emplace();
    c.type(t.term);
    c.save(t.term);
    t.term.pause();        // 0: the question
    t.term.esc().pause();  // 1: the mask as it was typed; then there is room
    std::vector<std::string> stored_when_given_up;
    t.term.at_pause[1] = [&] {
      stored_when_given_up = other.rows(c.query);
      limit.reset();
    };
    c.save(t.term);
    t.term.esc();  // the employee mask stays for the next one
    try {
      c.mask(t.app);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the mask did not end";
    }

    const auto& kept = t.term.shown_at_pause;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(shows(kept[0], question));
    const ScreenModel& back = kept[1];
    EXPECT_FALSE(shows(back, question));
    EXPECT_EQ(row_text(back, c.row).substr(c.col - 1, c.shown.size()), c.shown);
    EXPECT_EQ(stored_when_given_up, c.before);
    EXPECT_EQ(other.rows(c.query), c.after);
    EXPECT_FALSE(t.win.is_open(1));
  }
}

}  // namespace
}  // namespace velmor::testing
