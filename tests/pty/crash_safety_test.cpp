// The real program killed with SIGKILL at random moments while it saves, changes and
// deletes trip days through its screens, then started again on what it left: the file
// is a sound database, its invariants hold, every operation either happened whole or
// not at all, and every one that the screen showed as done is there.
//
// The seed fixes the operations, their order and the moment of each kill, measured as
// a share of how long such an operation takes (or: the moment the write begins).
// VELMOR_CRASH_KILLS sets the kills per seed (40 by default).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "fuzz/fuzz_support.h"
#include "pty_session.h"
#include "store/store.h"
#include "support/example_rates.h"
#include "support/trip_days.h"
#include "text/formats.h"

namespace velmor::testing {
namespace {

using Clock = std::chrono::steady_clock;

enum Column {
  SATZNR,
  MJ,
  NAME,
  TAG,
  VON,
  BIS,
  STD,
  KMA,
  KME,
  KM,
  DM,
  ZIEL,
  KUNDE,
  KUNDE1,
  DATUM,
  DR,
  BEMERK,
  kColumnCount
};
constexpr const char* kColumnNames[kColumnCount] = {
    "SATZNR", "MJ", "NAME", "TAG",   "VON",    "BIS",   "STD", "KMA",   "KME",
    "KM",     "DM", "ZIEL", "KUNDE", "KUNDE1", "DATUM", "DR",  "BEMERK"};
using Row = std::array<std::string, kColumnCount>;
using Rows = std::vector<Row>;

/// The trip days as the file holds them (texts UTF-8, amounts as integers), in
/// record-number order; nothing when they cannot be read.
std::optional<Rows> read_days(const std::string& path) {
  sqlite3* raw = nullptr;
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(nullptr, sqlite3_close);
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    return std::nullopt;
  }
  db.reset(raw);
  std::string sql = "SELECT ";
  for (int c = 0; c < kColumnCount; ++c) sql += std::string(c ? ", " : "") + kColumnNames[c];
  sql += " FROM ReiseTable ORDER BY CAST(SATZNR AS INTEGER), rowid";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    return std::nullopt;
  Rows rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row& row = rows.emplace_back();
    for (int c = 0; c < kColumnCount; ++c) {
      const auto* text = sqlite3_column_text(stmt, c);
      row[c] = text ? reinterpret_cast<const char*>(text) : "NULL";
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

/// What the table may hold after an operation: the rows before it with its effect. The
/// row it adds or changes is known only in the columns typed; the program computes
/// the others (hours, kilometres, allowance, kind).
struct Outcome {
  Outcome(std::string what, Rows rows) : what(std::move(what)), rows(std::move(rows)) {}
  std::string what;
  Rows rows;
  int target = -1;  ///< index in rows of the row typed, or none
  std::vector<std::pair<Column, std::string>> typed;

  bool matches(const Rows& actual) const {
    if (actual.size() != rows.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (static_cast<int>(i) != target) {
        if (actual[i] != rows[i]) return false;
        continue;
      }
      for (const auto& [column, text] : typed)
        if (actual[i][column] != text) return false;
    }
    return true;
  }
};

std::string describe(const Rows& rows) {
  std::ostringstream out;
  for (const Row& row : rows) {
    out << "  ";
    for (Column c : {SATZNR, DATUM, NAME, ZIEL}) out << '[' << row[c] << ']';
    out << '\n';
  }
  return out.str();
}

enum class Kind { Save, Change, Delete };

struct Operation {
  Kind kind;
  int number;      ///< the record number changed or deleted
  int serial = 0;  ///< of the saves or changes of the run: what makes their texts unique
};

const char* name_of(Kind k) {
  return k == Kind::Save ? "save" : k == Kind::Change ? "change" : "delete";
}

constexpr const char* kEmployee = "Anna Berg";
constexpr int kSeededDays = 40;

/// The n-th day saved in a run: a date after every seeded one, its own readings
/// (so that the screen after its save shows what no earlier save showed) and its own
/// destination.
struct SavedDay {
  std::string datum, mj, tag, start_reading, end_reading, ziel, kunde;
};

SavedDay saved_day(int n) {
  SavedDay d;
  d.datum = rising_datum(n, 94);
  d.mj = d.datum.substr(2, 2) + d.datum.substr(0, 2);
  d.tag = d.datum.substr(4, 2);
  d.start_reading = std::to_string(100000 + 200 * n);
  d.end_reading = std::to_string(100000 + 200 * n + 150);
  d.ziel = "Ziel " + std::to_string(n);
  d.kunde = "Kunde " + std::to_string(n);
  return d;
}

std::string changed_ziel(int serial) {
  return "Geaendert " + std::to_string(serial);
}

void seed_database(const std::string& path) {
  auto store = Store::open_database(path);
  store->insert_row(example_rates());
  AGRecord employer;
  employer.AGTITEL = "Muster & Sohn";
  store->insert_row(employer);
  ANRecord employee;
  employee.ANNAME = kEmployee;
  store->insert_row(employee);
  for (int k = 1; k <= kSeededDays; ++k) {
    ReiseRecord day = trip_day(k, rising_datum(k), kEmployee);
    day.ZIEL = "Ziel " + std::to_string(-k);
    store->insert_row(day);
  }
}

int env_count(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

/// One seeded run: sessions of the program, each ended by a kill.
class CrashRun {
 public:
  explicit CrashRun(std::uint64_t seed) : rng_(seed) {}

  void run(int kills) {
    session_ = std::make_unique<PtySession>();
    seed_database(db_path());
    const std::optional<Rows> seeded = read_days(db_path());
    ASSERT_TRUE(seeded);
    possible_ = {Outcome{"seeded", *seeded}};

    while (kills_ < kills) {
      next_session();
      if (kills_ > 0 && chance(0.1)) {
        ASSERT_NO_FATAL_FAILURE(kill_while_starting());
        continue;
      }
      ASSERT_NO_FATAL_FAILURE(start_and_check());
      const int completed = static_cast<int>(rng_() % 2);
      for (int i = 0; i < completed; ++i) {
        ASSERT_NO_FATAL_FAILURE(complete(choose()));
      }
      ASSERT_NO_FATAL_FAILURE(kill_during(choose()));
      if (::testing::Test::HasFatalFailure()) return;
    }
    // The last state, checked once more and left with Esc.
    next_session();
    ASSERT_NO_FATAL_FAILURE(start_and_check());
    session_->key(TermKey::Esc);
    EXPECT_EQ(session_->wait_exit(), 0) << session_->dump();
    EXPECT_EQ(fuzz::check_invariants(db_path()), "");

    std::cout << "[ kills    ] " << kills_ << " (" << kills_mid_write_
              << " in the middle of a write, " << kills_with_hot_journal_
              << " of them with the file already changing, " << kills_at_start_
              << " while starting, " << completed_before_kill_
              << " after the screen showed the operation done)\n";
    EXPECT_GT(kills_mid_write_, 0) << "no kill came while the program was writing";
  }

 private:
  std::string db_path() const { return session_->file("VELMOR.DAT"); }
  std::string journal_path() const { return db_path() + "-journal"; }
  bool journal_begun() const { return std::filesystem::exists(journal_path()); }
  /// The journal's header is written once the journal is on disk, just before the
  /// database file is changed; from then on only the journal can undo what it holds.
  bool journal_hot() const {
    std::ifstream journal(journal_path(), std::ios::binary);
    return journal && journal.get() > 0;
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  double share() { return std::uniform_real_distribution<double>(0, 1.25)(rng_); }

  /// A new terminal on the files the last program left, its journal included.
  void next_session() {
    auto next = std::make_unique<PtySession>();
    for (const char* name : {"VELMOR.DAT", "VELMOR.DAT-journal"}) {
      const std::filesystem::path from = session_->dir() / name;
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, next->dir() / name);
    }
    session_ = std::move(next);
    main_field_row_ = 6;
  }

  bool on_main_screen() const {
    const PtySession& s = *session_;
    return s.text_at(7, 52, 16) == "F1 = Übersichten" && s.text_at(5, 34, 10) != " Anzeigen " &&
           s.cursor().row == main_field_row_ && s.cursor().col == 18;
  }

  void kill_while_starting() {
    const auto start = Clock::now();
    const auto when = start + std::chrono::duration_cast<Clock::duration>(start_time_ * share());
    session_->start();
    session_->watch([&] { return Clock::now() >= when; });
    kill();
    ++kills_at_start_;
  }

  /// Started on the files of the last kill: whatever it rolled back, the days are those
  /// before or after the operation it was killed in, and after it when the screen had
  /// shown it done.
  void start_and_check() {
    PtySession& s = *session_;
    const auto start = Clock::now();
    s.start();
    ASSERT_TRUE(s.wait_for([&] { return on_main_screen(); }))
        << "not started again after kill " << kills_ << s.dump() << s.output();
    start_time_ = std::chrono::duration<double>(Clock::now() - start);
    const std::string problems = fuzz::check_invariants(db_path());
    ASSERT_EQ(problems, "") << "after kill " << kills_;
    const std::optional<Rows> now = read_days(db_path());
    ASSERT_TRUE(now);
    bool found = false;
    for (const Outcome& o : possible_) found = found || o.matches(*now);
    std::string expected;
    for (const Outcome& o : possible_) expected += o.what + ":\n" + describe(o.rows);
    ASSERT_TRUE(found) << "after kill " << kills_ << " the days are\n"
                       << describe(*now) << "instead of\n"
                       << expected;
    days_ = *now;
  }

  Operation choose() {
    const int n = static_cast<int>(days_.size());
    Kind kind = Kind::Save;
    if (n >= 990 || (n >= 3 && !chance(0.4))) kind = chance(0.5) ? Kind::Change : Kind::Delete;
    if (kind == Kind::Save) return {kind, n + 1, ++saves_};
    const int number = 1 + static_cast<int>(rng_() % static_cast<std::uint64_t>(n));
    return {kind, number, kind == Kind::Change ? ++changes_ : 0};
  }

  Outcome outcome_of(const Operation& op) {
    Outcome o{std::string(name_of(op.kind)) + " of day " + std::to_string(op.number), days_};
    switch (op.kind) {
      case Kind::Save: {
        const SavedDay d = saved_day(op.serial);
        o.rows.emplace_back();
        o.target = static_cast<int>(o.rows.size()) - 1;
        o.typed = {{SATZNR, record_number_text(static_cast<int>(o.rows.size()))},
                   {MJ, d.mj},
                   {NAME, padded(kEmployee, 25)},
                   {TAG, d.tag},
                   {VON, "0800"},
                   {BIS, "1730"},
                   {KMA, d.start_reading},
                   {KME, d.end_reading},
                   {ZIEL, padded(d.ziel, 30)},
                   {KUNDE, padded(d.kunde, 30)},
                   {KUNDE1, padded("", 30)},
                   {DATUM, d.datum},
                   {BEMERK, padded("", 20)}};
        break;
      }
      case Kind::Change: {
        o.target = op.number - 1;
        const Row& old = days_[op.number - 1];
        for (int c = 0; c < kColumnCount; ++c)
          if (c != STD && c != KM && c != DM && c != DR) o.typed.emplace_back(Column(c), old[c]);
        for (auto& [column, text] : o.typed)
          if (column == ZIEL) text = padded(changed_ziel(op.serial), 30);
        break;
      }
      case Kind::Delete:
        o.rows.erase(o.rows.begin() + (op.number - 1));
        for (std::size_t i = 0; i < o.rows.size(); ++i)
          o.rows[i][SATZNR] = record_number_text(static_cast<int>(i) + 1);
        break;
    }
    return o;
  }

  // ---- driving the program ----

  /// Up to the key that makes the operation write; returns the keys that do.
  std::string prepare(const Operation& op) {
    PtySession& s = *session_;
    if (op.kind == Kind::Save) {
      const SavedDay d = saved_day(op.serial);
      if (main_field_row_ != 6) {
        s.key(TermKey::Up);
        s.key(TermKey::Up);
        EXPECT_TRUE(s.wait_for([&] { return s.cursor().row == 6; })) << s.dump();
      }
      // Fields 6 and 11 and 12 stay empty; the readings give the kilometres.
      return d.mj + "\r" + kEmployee + "\r" + d.tag + "\r0800\r1730\r\r" + d.start_reading + "\r" +
             d.end_reading + "\r" + d.ziel + "\r" + d.kunde + "\r\r\r";
    }
    s.key(TermKey::F1);
    EXPECT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
    s.key(TermKey::F1);
    EXPECT_TRUE(s.wait_for([&] { return list_shown(); })) << s.dump();
    s.type(padded(std::to_string(op.number), 3) + "\r");
    EXPECT_TRUE(s.wait_for([&] { return mask_shown(); })) << s.dump();
    if (op.kind == Kind::Change) {
      for (int k = 1; k < 9; ++k) s.key(TermKey::Down);
      s.type(padded(changed_ziel(op.serial), 30));
    }
    s.key(TermKey::End);
    s.key(TermKey::Enter);
    EXPECT_TRUE(s.wait_for([&] { return question_shown(); })) << s.dump();
    return op.kind == Kind::Change ? "\r" : "\t\r";  // "Nein" saves, "Ja" deletes
  }

  bool list_shown() const {
    return session_->text_at(3, 8, 3) == "Nr." && session_->cursor().col == 41;
  }
  bool mask_shown() const {
    return session_->row_text(4).find("Satz ändern bzw. löschen") != std::string::npos;
  }
  bool question_shown() const {
    return session_->row_text(8).find("Soll Satz gelöscht werden ?") != std::string::npos;
  }

  /// What the screen shows once the operation is done.
  bool shown_done(const Operation& op) const {
    const PtySession& s = *session_;
    switch (op.kind) {
      case Kind::Save:
        // Field 7 holds the day's end reading, which no earlier screen showed there.
        return s.cursor().row == 10 && s.cursor().col == 18 &&
               trim_right(s.text_at(17, 18, 6)) == saved_day(op.serial).end_reading;
      case Kind::Change:
        return !question_shown() && mask_shown() && s.cursor().row == 6 && s.cursor().col == 18;
      case Kind::Delete:
        return !question_shown() && !mask_shown();
    }
    return false;
  }

  std::chrono::duration<double>& estimate(Kind k) { return durations_[static_cast<int>(k)]; }

  /// Runs the operation to its end, checks the days, and goes back to the main screen.
  void complete(const Operation& op) {
    PtySession& s = *session_;
    const Outcome expected = outcome_of(op);
    const std::string keys = prepare(op);
    const auto start = Clock::now();
    s.type(keys);
    ASSERT_TRUE(s.wait_for([&] { return shown_done(op); })) << expected.what << s.dump();
    estimate(op.kind) = 0.5 * estimate(op.kind) + 0.5 * (Clock::now() - start);

    const std::optional<Rows> now = read_days(db_path());
    ASSERT_TRUE(now);
    ASSERT_TRUE(expected.matches(*now)) << expected.what << ": the days are\n"
                                        << describe(*now) << "instead of\n"
                                        << describe(expected.rows);
    days_ = *now;

    if (op.kind == Kind::Save) {
      main_field_row_ = 10;
      return;
    }
    if (op.kind == Kind::Change) {
      s.key(TermKey::Esc);
      ASSERT_TRUE(s.wait_for([&] { return !mask_shown() && list_shown(); })) << s.dump();
    }
    ASSERT_TRUE(s.wait_for([&] { return list_shown(); })) << s.dump();
    s.key(TermKey::Esc);
    ASSERT_TRUE(s.wait_for([&] { return s.text_at(5, 34, 10) == " Anzeigen "; })) << s.dump();
    s.key(TermKey::Esc);
    ASSERT_TRUE(s.wait_for([&] { return on_main_screen(); })) << s.dump();
  }

  /// Starts the operation and kills the program: at a share of the time such an
  /// operation takes, or as soon as it begins to write.
  void kill_during(const Operation& op) {
    PtySession& s = *session_;
    const Outcome before{"before " + std::string(name_of(op.kind)), days_};
    const Outcome after = outcome_of(op);
    const std::string keys = prepare(op);
    ASSERT_FALSE(::testing::Test::HasFailure()) << after.what;
    // When to kill: at a share of the time such an operation takes, as soon as its
    // journal appears (the write begins), or once the journal's header is written
    // (the database file itself is about to change or changing).
    const int moment = static_cast<int>(rng_() % 10);
    const auto when =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(estimate(op.kind) * share());
    const auto delay = std::chrono::microseconds(rng_() % 1000);
    s.type(keys);
    if (moment < 4) {
      s.watch([&] { return Clock::now() >= when; });
    } else {
      // A busy machine may let the whole write pass unseen: then the screen shows it done.
      s.watch([&] { return (moment < 7 ? journal_begun() : journal_hot()) || shown_done(op); });
      const auto then = Clock::now() + delay;
      s.watch([&] { return Clock::now() >= then; });
    }
    kill();
    if (journal_begun()) ++kills_mid_write_;
    if (journal_hot()) ++kills_with_hot_journal_;
    if (shown_done(op)) {
      ++completed_before_kill_;
      possible_ = {after};
    } else {
      possible_ = {before, after};
    }
  }

  void kill() {
    session_->signal(SIGKILL);
    const std::optional<int> status = session_->wait_exit();
    ASSERT_TRUE(status);
    ++kills_;
    // It may have ended by itself only when it was told to; nothing here tells it.
    ASSERT_EQ(*status, 128 + SIGKILL) << session_->dump();
  }

  std::mt19937_64 rng_;
  std::unique_ptr<PtySession> session_;
  std::vector<Outcome> possible_;
  Rows days_;
  int main_field_row_ = 6;
  int saves_ = 0, changes_ = 0;
  int kills_ = 0, kills_mid_write_ = 0, kills_with_hot_journal_ = 0, kills_at_start_ = 0,
      completed_before_kill_ = 0;
  std::chrono::duration<double> start_time_{0.05};
  std::array<std::chrono::duration<double>, 3> durations_{std::chrono::duration<double>(0.05),
                                                          std::chrono::duration<double>(0.05),
                                                          std::chrono::duration<double>(0.05)};
};

class CrashSafety : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(CrashSafety, KilledWhileSavingChangingAndDeletingDaysLosesNothingDone) {
  CrashRun(GetParam()).run(env_count("VELMOR_CRASH_KILLS", 40));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrashSafety, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace velmor::testing
