// The store while another SQLite client (the sqlite3 shell, a backup) holds a lock on
// the file, or while a write fails on the storage (here a file-size limit): the
// operation waits or fails, asks the prompt, and either runs again whole or is given up
// with nothing of it written and every position as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "store/file_checks.h"
#include "store/records.h"
#include "store/sqlite_db.h"
#include "store/store.h"
#include "support/busy_file.h"
#include "support/file_size_limit.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using velmor::testing::FileSizeLimit;
using velmor::testing::OtherClient;
using velmor::testing::TempDir;

ReiseRecord trip(int number, std::string_view datum) {
  ReiseRecord r;
  r.SATZNR = record_number_text(number);
  r.MJ = rearranged(datum, kStoredDate, kMonthYear);
  r.TAG = rearranged(datum, kStoredDate, "TT");
  r.DATUM = datum;
  r.NAME = "Meier";
  return r;
}

/// A store on a file of four trip days numbered 10 to 40 (in DatumIndex order 40, 30,
/// 20, 10), with a short busy wait and a prompt that answers from a list, and another
/// client of the same file.
struct BusyFile {
  TempDir dir;
  std::string path = dir.file("VELMOR.DAT");
  std::unique_ptr<Store> store = Store::open_database(path);
  OtherClient other{path};
  int asked = 0;
  /// What the prompt was asked about, in order.
  std::vector<Holdup> holdups;
  /// The prompt's answers in order, each of which may first end the other's lock;
  /// past the list the prompt declines.
  std::vector<std::function<bool()>> answers;

  BusyFile() {
    store->set_busy_wait(20ms);
    store->set_retry_prompt([this](const Holdup& holdup) -> bool {
      holdups.push_back(holdup);
      ++asked;
      if (asked > static_cast<int>(answers.size())) return false;
      return answers[asked - 1]();
    });
    for (int n = 1; n <= 4; ++n) store->insert_row(trip(10 * n, "94031" + std::to_string(5 - n)));
    store->set_index(Table::AN, "NameIndex");
  }
  /// The second row in insertion order current, reached backwards: no row after it
  /// has been read ahead, so a step forward reads.
  void at_second_row() {
    store->set_index(Table::Reise, "");
    store->move_last(Table::Reise);
    store->move_previous(Table::Reise);
    store->move_previous(Table::Reise);
  }
  std::string current_number() {
    ReiseRecord r;
    store->retrieve_row(r);
    return r.SATZNR.str();
  }
  /// Every trip row as the file holds it: number and day.
  std::vector<std::string> stored_trips() {
    return other.rows("SELECT SATZNR || ':' || TAG FROM ReiseTable ORDER BY rowid");
  }
};

const std::vector<std::string> kUnchanged{" 10:14", " 20:13", " 30:12", " 40:11"};

/// One operation of the store, started on the second row in insertion order. Each
/// write changes rows (the numbers are not 1 to n, so renumbering changes them too).
struct Operation {
  const char* what;
  std::function<void(Store&)> run;
};

const Operation kWrites[] = {
    {"insert", [](Store& s) { s.insert_row(trip(50, "940320")); }},
    {"update",
     [](Store& s) {
       ReiseRecord r;
       s.retrieve_row(r);
       r.TAG = "28";
       s.update_row(r);
     }},
    {"delete", [](Store& s) { s.delete_row(Table::Reise); }},
    {"renumber", [](Store& s) { s.renumber_trips(); }},
    {"a mask's transaction that moves, deletes and renumbers",
     [](Store& s) {
       s.in_transaction([&] {
         s.move_last(Table::Reise);
         s.delete_row(Table::Reise);
         s.renumber_trips();
       });
     }},
};

const Operation kReads[] = {
    {"count", [](Store& s) { s.row_count(Table::Reise); }},
    {"first", [](Store& s) { s.move_first(Table::Reise); }},
    {"last", [](Store& s) { s.move_last(Table::Reise); }},
    {"next", [](Store& s) { s.move_next(Table::Reise); }},
    {"previous", [](Store& s) { s.move_previous(Table::Reise); }},
    {"index", [](Store& s) { s.set_index(Table::Reise, "DatumIndex"); }},
    {"seek", [](Store& s) { s.seek_equal(Table::AN, "Meier"); }},
    {"beginning of an empty table", [](Store& s) { s.at_beginning(Table::KS); }},
    {"a mask's reading transaction",
     [](Store& s) { s.in_transaction([&] { s.move_last(Table::Reise); }); }},
};

/// Declined: the operation is given up.
void expect_given_up(BusyFile& f, const Operation& op) {
  f.asked = 0;
  EXPECT_THROW(op.run(*f.store), StoreBusy) << op.what;
  EXPECT_EQ(f.asked, 1) << op.what;
}

// Past another writer the write cannot start; past a reader that stays, it is made in
// the transaction already but cannot be committed. Either way it is rolled back whole,
// and the next write does not take it along.
TEST(StoreBusy, AWriteGivenUpOnAnotherProgramsLockLeavesNothingOfIt) {
  const struct {
    const char* what;
    void (OtherClient::*hold)();
  } locks[] = {{"another writer", &OtherClient::hold_write_lock},
               {"a reader that stays", &OtherClient::hold_read_lock}};
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.what);
    BusyFile f;
    for (const Operation& op : kWrites) {
      f.at_second_row();
      (f.other.*lock.hold)();
      expect_given_up(f, op);
      f.other.end();
      EXPECT_EQ(f.current_number(), " 20") << op.what;
      f.store->move_next(Table::Reise);
      EXPECT_EQ(f.current_number(), " 30") << op.what;
      EXPECT_EQ(f.stored_trips(), kUnchanged) << op.what;
    }
    EXPECT_THAT(f.other.rows("SELECT count(*) FROM AGTable"), ElementsAre("0"));
    f.store->insert_row(trip(50, "940301"));
    EXPECT_THAT(f.stored_trips(), ElementsAre(" 10:14", " 20:13", " 30:12", " 40:11", " 50:01"));
  }
}

TEST(StoreBusy, AReadWhileAnotherProgramHoldsTheFileIsGivenUpWithThePositionKept) {
  BusyFile f;
  for (const Operation& op : kReads) {
    f.at_second_row();
    f.other.hold_exclusive_lock();
    expect_given_up(f, op);
    f.other.end();
    EXPECT_EQ(f.current_number(), " 20") << op.what;
    f.store->move_next(Table::Reise);  // still in insertion order
    EXPECT_EQ(f.current_number(), " 30") << op.what;
  }
}

TEST(StoreBusy, WithoutAPromptABusyFileIsGivenUpAtOnce) {
  BusyFile f;
  f.store->set_retry_prompt(nullptr);
  f.other.hold_write_lock();
  EXPECT_THROW(f.store->insert_row(trip(50, "940320")), StoreBusy);
  f.other.end();
  EXPECT_EQ(f.stored_trips(), kUnchanged);
}

TEST(StoreBusy, AWriteInAMasksTransactionWaitsForAnotherWriterAsASingleWriteDoes) {
  // The other program ends its write while the store waits: nothing is asked.
  BusyFile f;
  f.store->set_busy_wait(20s);
  f.at_second_row();
  f.other.hold_write_lock();
  std::thread other_ends([&] {
    std::this_thread::sleep_for(50ms);
    f.other.end();
  });
  EXPECT_NO_THROW(f.store->in_transaction([&] {
    f.store->move_last(Table::Reise);
    f.store->delete_row(Table::Reise);
    f.store->renumber_trips();
  }));
  other_ends.join();
  EXPECT_EQ(f.asked, 0);
  EXPECT_THAT(f.stored_trips(), ElementsAre("  1:14", "  2:13", "  3:12"));
}

TEST(StoreBusy, TryingAgainAfterTheLockIsGoneDoesTheOperationOnce) {
  struct Case {
    const char* what;
    void (OtherClient::*lock)();
    std::function<void(Store&)> run;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"insert past a writer",
       &OtherClient::hold_write_lock,
       [](Store& s) { s.insert_row(trip(50, "940320")); },
       {" 10:14", " 20:13", " 30:12", " 40:11", " 50:20"}},
      {"insert past a reader",
       &OtherClient::hold_read_lock,
       [](Store& s) { s.insert_row(trip(50, "940320")); },
       {" 10:14", " 20:13", " 30:12", " 40:11", " 50:20"}},
      {"delete and renumber past a reader",
       &OtherClient::hold_read_lock,
       [](Store& s) {
         s.in_transaction([&] {
           s.delete_row(Table::Reise);
           s.renumber_trips();
         });
       },
       {"  1:14", "  2:12", "  3:11"}},
      {"a read past an exclusive lock", &OtherClient::hold_exclusive_lock,
       [](Store& s) { s.move_next(Table::Reise); }, kUnchanged},
  };
  for (const Case& c : cases) {
    BusyFile f;
    f.at_second_row();
    (f.other.*c.lock)();
    // Asked to try again while the lock is still held, the store waits and asks again;
    // by the second time the other program has finished.
    f.answers = {[] { return true; },
                 [&] {
                   f.other.end();
                   return true;
                 }};
    c.run(*f.store);
    EXPECT_EQ(f.asked, 2) << c.what;
    EXPECT_EQ(f.stored_trips(), c.stored) << c.what;
    if (c.stored == kUnchanged) {
      EXPECT_EQ(f.current_number(), " 30") << c.what;
    }
  }
}

/// What a write under the file-size limit is asked about and given up with.
const std::string kFileTooLarge = errno_reason(EFBIG);

TEST(StoreFault, AWriteThatFailsOnTheStorageIsAskedAboutAndGivenUpWithNothingOfIt) {
  BusyFile f;
  for (const Operation& op : kWrites) {
    f.at_second_row();
    f.holdups.clear();
    f.asked = 0;
    {
      FileSizeLimit limit;
      try {
        op.run(*f.store);
        ADD_FAILURE() << op.what << " was not given up";
      } catch (const StoreFaultGivenUp& e) {
        EXPECT_EQ(e.what(), kFileTooLarge) << op.what;
      }
    }
    ASSERT_EQ(f.holdups.size(), 1u) << op.what;
    EXPECT_EQ(f.holdups[0].kind, Holdup::Kind::Fault) << op.what;
    EXPECT_EQ(f.holdups[0].reason, kFileTooLarge) << op.what;
    EXPECT_EQ(f.current_number(), " 20") << op.what;
    f.store->move_next(Table::Reise);
    EXPECT_EQ(f.current_number(), " 30") << op.what;
    EXPECT_EQ(f.stored_trips(), kUnchanged) << op.what;
  }
  // The file is whole, and the next write stays alone.
  f.store->insert_row(trip(50, "940301"));
  EXPECT_THAT(f.stored_trips(), ElementsAre(" 10:14", " 20:13", " 30:12", " 40:11", " 50:01"));
  EXPECT_THAT(f.other.rows("PRAGMA integrity_check"), ElementsAre("ok"));
}

TEST(StoreFault, TryingAgainOnceThereIsRoomDoesTheWriteOnce) {
  const struct {
    const char* what;
    std::function<void(Store&)> run;
    std::vector<std::string> stored;
  } cases[] = {
      {"insert",
       [](Store& s) { s.insert_row(trip(50, "940320")); },
       {" 10:14", " 20:13", " 30:12", " 40:11", " 50:20"}},
      {"delete and renumber",
       [](Store& s) {
         s.in_transaction([&] {
           s.delete_row(Table::Reise);
           s.renumber_trips();
         });
       },
       {"  1:14", "  2:12", "  3:11"}},
  };
  for (const auto& c : cases) {
    BusyFile f;
    f.at_second_row();
    FileSizeLimit limit;
    // Asked again while there is no room yet; by the second time there is.
    f.answers = {[] { return true; },
                 [&] {
                   limit.lift();
                   return true;
                 }};
    c.run(*f.store);
    EXPECT_EQ(f.asked, 2) << c.what;
    EXPECT_EQ(f.stored_trips(), c.stored) << c.what;
  }
}

TEST(StoreFault, WithoutAPromptTheFailurePassesOnWithItsReason) {
  BusyFile f;
  f.store->set_retry_prompt(nullptr);
  {
    FileSizeLimit limit;
    try {
      f.store->insert_row(trip(50, "940320"));
      ADD_FAILURE() << "stored past the limit";
    } catch (const SqliteFailure& e) {
      EXPECT_TRUE(e.storage_fault());
      EXPECT_EQ(e.what(), kFileTooLarge);
      EXPECT_EQ(e.system_error, EFBIG);
    }
  }
  EXPECT_EQ(f.stored_trips(), kUnchanged);
}

}  // namespace
}  // namespace velmor
