/*
 * Exercises the database store through its public calls, against real files in a temporary
 * directory. The first fixture opens a fresh store before a test body runs, and tests move a
 * per-table current row, read or write it with typed records, and compare the order of record
 * numbers with what the chosen index should give. What reaches the file is checked by a separate
 * SQLite connection, by reopening, or by comparing bytes. The second fixture opens nothing: its
 * tests first prepare a file, then look at the refusal message or at the store that opens. Texts
 * stored in files are compared in their padded form.
 */
#include "store/store.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "refusal.h"
#include "sqlite_client.h"
#include "store/records.h"
#include "support/files.h"
#include "support/joined.h"
#include "support/test_app.h"
#include "text/cp437.h"
#include "text/dates.h"
#include "text/formats.h"

namespace velmor {
namespace {

using ::testing::HasSubstr;
using velmor::testing::file_bytes;
using velmor::testing::joined;
using velmor::testing::refusal;
using velmor::testing::refusal_as_unprivileged;
using velmor::testing::Sqlite;
using velmor::testing::TempDir;
using velmor::testing::write_file;

// Builds a row whose date columns agree: MJ and TAG are cut out of datum, so "940305" gives TAG
// "05". The number goes through record_number_text, which pads it to three places, as in "  1".
// Columns not set here keep the defaults of ReiseRecord, which the comparisons of whole records
// rely on.
ReiseRecord trip(int number, std::string_view datum, std::string_view name) {
  ReiseRecord r;
  r.SATZNR = record_number_text(number);
  r.MJ = rearranged(datum, kStoredDate, kMonthYear);
  r.TAG = rearranged(datum, kStoredDate, "TT");
  r.DATUM = datum;
  r.NAME = name;
  return r;
}

// Only the name varies, and ANNAME is the key of the unique NameIndex, so two calls with the same
// name give rows that collide.
ANRecord employee(std::string_view name) {
  ANRecord r;
  r.ANNAME = name;
  r.ANSTRASSE = "Hauptstr. 1";
  r.ANPLZ = "12345";
  return r;
}

// Members are initialised in this order and destroyed in reverse: path needs dir, and the store is
// closed before the directory object goes away.
struct StoreTest : ::testing::Test {
  TempDir dir;
  std::string path = dir.file("VELMOR.DAT");
  std::unique_ptr<Store> store = Store::open_database(path);

  // The old store must go first. Assigning the new one directly would open the file while the
  // first store still lives, and that is refused.
  void reopen() {
    store.reset();
    store = Store::open_database(path);
  }
  /// SATZNR of every row, walking from the first row in the current order.
  std::vector<std::string> walk(Table t = Table::Reise) {
    // Afterwards the table stands past its last row, so a caller must move, seek or set an index
    // before it reads a current row again.
    std::vector<std::string> seen;
    ReiseRecord r;
    for (store->move_first(t); !store->at_end(t); store->move_next(t)) {
      store->retrieve_row(r);
      seen.push_back(r.SATZNR.str());
    }
    return seen;
  }
  // Throws NoCurrentRow when the table stands on no row, since retrieve_row does; one of the
  // renumbering checks uses it for just that.
  std::string current_number() {
    ReiseRecord r;
    store->retrieve_row(r);
    return r.SATZNR.str();
  }
  // DatumIndex compares DATUM first and NAME second, which gives 4 (931231), 3 (940305 Albers), 2
  // (940305 Meier), 1 (940310). Rows 2 and 3 share a date, so the name decides between them. Many
  // expectations below rest on this order 4, 3, 2, 1.
  void insert_trips() {
    // Inserted out of date order: insertion order and DatumIndex order differ.
    store->insert_row(trip(1, "940310", "Meier"));
    store->insert_row(trip(2, "940305", "Meier"));
    store->insert_row(trip(3, "940305", "Albers"));
    store->insert_row(trip(4, "931231", "Meier"));
  }
};

TEST_F(StoreTest, FreshFileHasTheFourTablesAndTheUniqueIndexes) {
  // Closing first means the queries below see what the store left in the file, not the state of a
  // live connection.
  store.reset();
  Sqlite db(path);
  EXPECT_THAT(db.rows("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid"),
              ::testing::ElementsAre("AGTable", "ANTable", "KSTable", "ReiseTable"));
  EXPECT_THAT(
      db.rows(
          "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('ReiseTable')"),
      ::testing::ElementsAre(
          "SATZNR TEXT, MJ TEXT, NAME TEXT, TAG TEXT, VON TEXT, BIS TEXT, STD INTEGER, "
          "KMA TEXT, KME TEXT, KM INTEGER, DM INTEGER, ZIEL TEXT, KUNDE TEXT, "
          "KUNDE1 TEXT, DATUM TEXT, DR TEXT, BEMERK TEXT"));
  EXPECT_THAT(
      db.rows("SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('KSTable')"),
      ::testing::ElementsAre(
          "ST35 INTEGER, KS35 INTEGER, ST28 INTEGER, KS28 INTEGER, ST17 INTEGER, "
          "KS17 INTEGER, ST10 INTEGER, KS10 INTEGER, MINENTF INTEGER, MINSTD INTEGER, "
          "MINKM INTEGER, DGDM INTEGER, KMGELD INTEGER"));
  EXPECT_THAT(
      db.rows("SELECT group_concat(name, ', ') FROM pragma_table_info('AGTable')"),
      ::testing::ElementsAre(
          "AGANREDE, AGTITEL, AGZUSATZ, AGNAME, AGPLZ, AGSTRASSE, AGORT, AGFIAMT, AGFIPLZ"));
  EXPECT_THAT(db.rows("SELECT group_concat(name, ', ') FROM pragma_table_info('ANTable')"),
              ::testing::ElementsAre("ANNAME, ANSTRASSE, ANPLZ, ANORT, ANFIAMT, ANFIPLZ"));
  // Joins the index list of each table with the columns of each index, giving name, uniqueness
  // flag and columns in key order. AGTable and KSTable contribute no line, as they have no index.
  EXPECT_THAT(db.rows("SELECT l.name, l.\"unique\", (SELECT group_concat(name, ',') FROM "
                      "pragma_index_info(l.name)) "
                      "FROM sqlite_schema s, pragma_index_list(s.name) l WHERE s.type = 'table' "
                      "ORDER BY l.name"),
              ::testing::ElementsAre("DatumIndex|1|DATUM,NAME", "NameIndex|1|ANNAME",
                                     "SatzNrIndex|1|SATZNR"));
  // WAL mode is recorded in the database file, so this separate connection would report it if the
  // store had switched it on.
  EXPECT_THAT(db.rows("PRAGMA journal_mode"), ::testing::ElementsAre("delete"));
}

TEST_F(StoreTest, ASecondOpenChangesNothing) {
  insert_trips();
  store.reset();
  // Read only while no store is open, as is the second reading below, so both are taken in the
  // same state. Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files.
  const std::string before = file_bytes(path);
  reopen();
  EXPECT_EQ(store->row_count(Table::Reise), 4);
  store.reset();
  EXPECT_TRUE(file_bytes(path) == before);
}

TEST_F(StoreTest, InsertionOrderUntilAnIndexIsSet) {
  insert_trips();
  EXPECT_THAT(walk(), ::testing::ElementsAre("  1", "  2", "  3", "  4"));
  store->set_index(Table::Reise, "DatumIndex");
  EXPECT_EQ(current_number(), "  4");  // set_index makes the first row current
  EXPECT_THAT(walk(), ::testing::ElementsAre("  4", "  3", "  2", "  1"));
  store->set_index(Table::Reise, "SatzNrIndex");
  EXPECT_THAT(walk(), ::testing::ElementsAre("  1", "  2", "  3", "  4"));
  store->set_index(Table::Reise, "");
  EXPECT_THAT(walk(), ::testing::ElementsAre("  1", "  2", "  3", "  4"));

  store->set_index(Table::Reise, "DatumIndex");
  std::vector<std::string> backwards;
  // Mirrors the forward walk: at_beginning becomes true only after stepping back from the first
  // row, so row 4, the first by date, is still collected, as the last element.
  for (store->move_last(Table::Reise); !store->at_beginning(Table::Reise);
       store->move_previous(Table::Reise))
    backwards.push_back(current_number());
  EXPECT_THAT(backwards, ::testing::ElementsAre("  1", "  2", "  3", "  4"));
}

TEST_F(StoreTest, RecordNumbersSortAsNumbersOnSatzNrIndex) {
  // The dates keep DatumIndex satisfied, since the name is the same for the whole list: 100, 7,
  // 42, 9 and 10 give the days 17, 8, 15, 10 and 11. The numbers are inserted unsorted so that
  // insertion order cannot pass for index order.
  for (int n : {100, 7, 42, 9, 10})
    store->insert_row(trip(n, "9401" + right_aligned(std::to_string(n % 28 + 1), 2), "X"));
  store->set_index(Table::Reise, "SatzNrIndex");
  // The keys are texts, and the padding makes them sort as numbers: a blank sorts before a digit,
  // so "  9" comes before " 10" and " 10" before "100". Unpadded, "10" would come before "7".
  EXPECT_THAT(walk(), ::testing::ElementsAre("  7", "  9", " 10", " 42", "100"));
}

TEST_F(StoreTest, SeekEqualFindsTheKeyOrLeavesNoCurrentRow) {
  insert_trips();
  store->insert_row(employee("Meier"));
  store->insert_row(employee("Albers"));

  store->set_index(Table::AN, "NameIndex");
  ANRecord an;
  // A failed seek does not stay on the former row: the table is then at its end, and reading
  // throws until another move or seek finds a row.
  store->seek_equal(Table::AN, fixed_width("Niemand", 25));
  EXPECT_THROW(store->retrieve_row(an), NoCurrentRow);
  EXPECT_TRUE(store->at_end(Table::AN));
  store->seek_equal(Table::AN, "Meier");  // a shorter key is padded like the column
  store->retrieve_row(an);
  EXPECT_EQ(an.ANNAME.view(), fixed_width("Meier", 25));
  store->seek_equal(Table::AN, "meier");  // keys compare byte for byte
  EXPECT_THROW(store->retrieve_row(an), NoCurrentRow);

  ReiseRecord r;
  store->set_index(Table::Reise, "DatumIndex");
  // The key of a two-column index is the columns joined at full width: six characters of DATUM,
  // then the name padded to 25. Date and name together are needed here, since 940305 alone fits
  // rows 2 and 3.
  store->seek_equal(Table::Reise, "940305" + fixed_width("Meier", 25));
  store->retrieve_row(r);
  EXPECT_EQ(r.SATZNR.view(), "  2");
  store->move_next(Table::Reise);  // the walk goes on from the row found
  EXPECT_EQ(current_number(), "  1");
  store->set_index(Table::Reise, "SatzNrIndex");
  store->seek_equal(Table::Reise, record_number_text(3));
  EXPECT_EQ(current_number(), "  3");
  store->seek_equal(Table::Reise, record_number_text(30));
  EXPECT_THROW(store->retrieve_row(r), NoCurrentRow);
}

TEST_F(StoreTest, IndexNotFound) {
  EXPECT_THROW(store->set_index(Table::Reise, "NameIndex"), IndexNotFound);  // another table's
  EXPECT_THROW(store->set_index(Table::AN, "Unbekannt"), IndexNotFound);
  EXPECT_THROW(store->seek_equal(Table::AN, "Meier"), IndexNotFound);  // no index set yet
}

TEST_F(StoreTest, MovingPastEitherEnd) {
  insert_trips();
  ReiseRecord r;
  store->move_last(Table::Reise);
  EXPECT_FALSE(store->at_end(Table::Reise));
  store->move_next(Table::Reise);
  EXPECT_TRUE(store->at_end(Table::Reise));
  EXPECT_FALSE(store->at_beginning(Table::Reise));
  EXPECT_THROW(store->retrieve_row(r), NoCurrentRow);
  // A further step past the end changes nothing. The position does not count the steps, so the
  // single move_previous below is enough to be back on row 4.
  store->move_next(Table::Reise);
  EXPECT_TRUE(store->at_end(Table::Reise));
  store->move_previous(Table::Reise);
  EXPECT_EQ(current_number(), "  4");

  // The same at the other end: before the first row is a state of its own, distinct from past the
  // last, and one move_next leads back to the first row.
  store->move_first(Table::Reise);
  store->move_previous(Table::Reise);
  EXPECT_TRUE(store->at_beginning(Table::Reise));
  EXPECT_FALSE(store->at_end(Table::Reise));
  EXPECT_THROW(store->retrieve_row(r), NoCurrentRow);
  store->move_next(Table::Reise);
  EXPECT_EQ(current_number(), "  1");
}

TEST_F(StoreTest, AnEmptyTableIsAtBothEndsAndHasNoCurrentRow) {
  for (Table t : {Table::AG, Table::AN, Table::KS, Table::Reise}) {
    EXPECT_EQ(store->row_count(t), 0);
    // Calls the four moves through member pointers on each table. None may throw on an empty
    // table, and after any of them both end tests hold, so a loop in either direction ends at
    // once.
    for (auto move :
         {&Store::move_first, &Store::move_last, &Store::move_next, &Store::move_previous}) {
      (store.get()->*move)(t);
      EXPECT_TRUE(store->at_end(t));
      EXPECT_TRUE(store->at_beginning(t));
    }
    EXPECT_THROW(store->delete_row(t), NoCurrentRow);
  }
  KSRecord ks;
  EXPECT_THROW(store->retrieve_row(ks), NoCurrentRow);
  EXPECT_THROW(store->update_row(ks), NoCurrentRow);
  EXPECT_EQ(store->row_count(Table::KS), 0);
}

TEST_F(StoreTest, DuplicateKeyAddsAndChangesNothing) {
  insert_trips();
  store->set_index(Table::Reise, "DatumIndex");
  // Number 5 is free, so the collision comes from DatumIndex alone: row 2 already has 940305 and
  // Meier. The changed ZIEL would show if part of the refused row were written.
  ReiseRecord twin = trip(5, "940305", "Meier");
  twin.ZIEL = "Hamburg";
  EXPECT_THROW(store->insert_row(twin), DuplicateKey);
  EXPECT_EQ(store->row_count(Table::Reise), 4);
  EXPECT_THAT(walk(), ::testing::ElementsAre("  4", "  3", "  2", "  1"));

  // An update onto another row's date and name leaves the row as it was, and current.
  store->set_index(Table::Reise, "SatzNrIndex");
  // The current row decides which row update_row writes, not the number in the record. Row 1 would
  // become number 5 with the date and name of row 2, and the comparison below shows that no column
  // of it changed.
  store->seek_equal(Table::Reise, "  1");
  EXPECT_THROW(store->update_row(twin), DuplicateKey);
  ReiseRecord r;
  store->retrieve_row(r);
  EXPECT_EQ(r, trip(1, "940310", "Meier"));

  store->insert_row(employee("Meier"));
  EXPECT_THROW(store->insert_row(employee("Meier")), DuplicateKey);
  EXPECT_EQ(store->row_count(Table::AN), 1);
  // DuplicateKey is a StoreError but none of the others callers tell apart.
  try {
    store->insert_row(employee("Meier"));
  } catch (const StoreError& e) {
    EXPECT_EQ(dynamic_cast<const NoCurrentRow*>(&e), nullptr);
    EXPECT_NE(dynamic_cast<const DuplicateKey*>(&e), nullptr);
  }
}

TEST_F(StoreTest, RowsSurviveCloseAndReopenColumnForColumn) {
  ReiseRecord day = trip(1, "940305", "Müller");
  day.VON = "0800";
  day.BIS = "1630";
  day.STD = Currency::from_double(8.5);
  day.KMA = "012000";
  day.KME = "012150";
  day.KM = Currency::from_int(150);
  // A negative amount given in raw ticks, beside amounts built from a double and from whole
  // numbers, so sign and fine digits must both survive the INTEGER column.
  day.DM = Currency::from_ticks(-123456789);
  day.ZIEL = cp("Köln, Düsseldorf");
  // Quotes, a semicolon and SQL words in this value and the next must come back as plain text,
  // which holds only if values never become part of a statement's text.
  day.KUNDE = cp("O'Brien & Söhne \"GmbH\"");
  day.KUNDE1 = cp("Straße 5; DROP TABLE ReiseTable;--");
  day.DR = "DR";
  day.BEMERK = cp("½ Tag ±0 °C");
  store->insert_row(day);
  // The values are positional and follow the field order of KSRecord. The last two, -32768 and
  // 32767, are the ends of the signed 16-bit range, so a lost sign or a narrower conversion on the
  // way would show.
  KSRecord rates{14,   Currency::from_int(4600),
                 10,   Currency::from_int(3500),
                 8,    Currency::from_int(2000),
                 6,    Currency::from_int(1000),
                 20,   4,
                 20,   -32768,
                 32767};
  store->insert_row(rates);
  AGRecord ag;
  ag.AGNAME = cp("Bäckerei Groß");
  store->insert_row(ag);

  // From here on the records can come only from the file, as the store that wrote them is gone.
  reopen();
  ReiseRecord read_day;
  store->retrieve_row(read_day);  // each table is on its first row after opening
  EXPECT_EQ(read_day, day);
  KSRecord read_rates;
  store->retrieve_row(read_rates);
  EXPECT_EQ(read_rates, rates);
  AGRecord read_ag;
  store->retrieve_row(read_ag);
  EXPECT_EQ(read_ag, ag);
}

TEST_F(StoreTest, TextsAreUtf8OfFullWidthInTheFile) {
  for (const char* name : {"O'Brien", "Müller", "Straße"}) store->insert_row(employee(cp(name)));
  Sqlite other(path);  // written through already, while the store is open
  // SQLite's length() counts characters of a text, not bytes: padded \"Müller\" has 25 although
  // its ü takes two bytes in UTF-8. The brackets make the trailing blanks visible in the
  // comparison.
  EXPECT_THAT(
      other.rows("SELECT '[' || ANNAME || ']', length(ANNAME), ANPLZ FROM ANTable ORDER BY rowid"),
      ::testing::ElementsAre("[O'Brien                  ]|25|12345",
                             "[Müller                   ]|25|12345",
                             "[Straße                   ]|25|12345"));
  store->set_index(Table::AN, "NameIndex");
  for (const char* name : {"O'Brien", "Müller", "Straße"}) {
    // The search key passes through the same conversion and padding as the column did. If the two
    // differed, names with umlauts would be stored but never found.
    store->seek_equal(Table::AN, cp(name));
    ANRecord r;
    store->retrieve_row(r);
    EXPECT_EQ(r.ANNAME.view(), fixed_width(cp(name), 25));
  }
}

TEST_F(StoreTest, TheCurrentRowAfterInsertUpdateAndDelete) {
  insert_trips();
  store->set_index(Table::Reise, "DatumIndex");   // 4, 3, 2, 1
  // An inserted row becomes current at its place in the index order, now 4, 3, 2, 5, 1, so the
  // next step goes to row 1.
  store->insert_row(trip(5, "940306", "Meier"));  // sorts between 2 and 1
  EXPECT_EQ(current_number(), "  5");
  store->move_next(Table::Reise);
  EXPECT_EQ(current_number(), "  1");

  // Moved to the front by its new date, the row stays current there.
  store->update_row(trip(1, "930101", "Meier"));
  EXPECT_EQ(current_number(), "  1");
  store->move_next(Table::Reise);
  EXPECT_EQ(current_number(), "  4");

  store->delete_row(Table::Reise);  // 1, [4], 3, 2, 5
  EXPECT_EQ(current_number(), "  3");
  // Row 5 is last, so its deletion has no following row to make current, and the table is at its
  // end instead.
  store->move_last(Table::Reise);
  store->delete_row(Table::Reise);
  EXPECT_TRUE(store->at_end(Table::Reise));
  EXPECT_THAT(walk(), ::testing::ElementsAre("  1", "  3", "  2"));
}

TEST_F(StoreTest, ALongWalkSeesEveryWriteMadeOnTheWay) {
  // One transaction gathers the 80 inserts. Days repeat after 19 numbers, so the name must make
  // the key unique: 1 and 20 both fall on 940111 but are named M1 and M20.
  store->in_transaction([&] {
    for (int n = 1; n <= 80; ++n)
      store->insert_row(trip(n, joined("9401", 10 + n % 19), joined('M', n)));
  });
  store->set_index(Table::Reise, "SatzNrIndex");
  std::vector<std::string> seen;
  ReiseRecord r;
  for (store->move_first(Table::Reise); !store->at_end(Table::Reise);
       store->move_next(Table::Reise)) {
    store->retrieve_row(r);
    seen.push_back(r.SATZNR.str());
    if (r.SATZNR.view() == " 40") {
      // The step at the end of the loop then goes from \" 41\" to \" 42\", so \" 41\" is read here
      // but not added to seen.
      store->delete_row(Table::Reise);  // " 41" is current now
      store->retrieve_row(r);
      EXPECT_EQ(r.SATZNR.view(), " 41");
    } else if (r.SATZNR.view() == " 50") {
      // ZIEL belongs to no index, so the row keeps its place and the walk goes on with \" 51\".
      r.ZIEL = "changed";
      store->update_row(r);
    } else if (r.SATZNR.view() == " 60") {
      r.SATZNR = "999";  // sorts last now, and stays current there: the walk ends
      store->update_row(r);
    }
  }
  std::vector<std::string> expected;
  // The number 40 was noted before its row was deleted, 41 was stepped over, and 61 to 80 are not
  // reached because the row numbered 60 moved behind them.
  for (int n = 1; n <= 60; ++n)
    if (n != 41) expected.push_back(record_number_text(n));
  EXPECT_EQ(seen, expected);
  store->seek_equal(Table::Reise, " 50");
  store->retrieve_row(r);
  EXPECT_EQ(trim_right(r.ZIEL.view()), "changed");
  // The order at the end is 1 to 39, 41 to 59, 61 to 80, then 999. That is why 80 is the last but
  // one, and why 79 of the 80 rows remain.
  store->move_last(Table::Reise);
  store->move_previous(Table::Reise);
  EXPECT_EQ(current_number(), " 80");
  EXPECT_EQ(store->row_count(Table::Reise), 79);
}

TEST_F(StoreTest, RenumberingAfterADeleteInSatzNrOrder) {
  for (int n = 1; n <= 5; ++n) store->insert_row(trip(n, "94030" + std::to_string(n), "Meier"));
  store->set_index(Table::Reise, "SatzNrIndex");
  store->seek_equal(Table::Reise, "  3");
  store->in_transaction([&] {
    store->delete_row(Table::Reise);
    // The delete leaves old row 4 current, so the numbering must go back to the first row before
    // it starts.
    store->move_first(Table::Reise);
    const int n = store->row_count(Table::Reise);
    ReiseRecord r;
    // Going upwards is what keeps the unique index satisfied: 1 and 2 stay, 4 takes the 3 just
    // freed, then 5 takes the 4. No row passes a neighbour, so it stays in place and move_next
    // reaches the next unnumbered row. The count was taken after the delete, so k ends at 4.
    for (int k = 1; k <= n; ++k) {
      store->retrieve_row(r);
      r.SATZNR = record_number_text(k);
      store->update_row(r);
      store->move_next(Table::Reise);
    }
  });
  std::vector<std::string> days;
  ReiseRecord r;
  for (store->move_first(Table::Reise); !store->at_end(Table::Reise);
       store->move_next(Table::Reise)) {
    store->retrieve_row(r);
    days.push_back(r.SATZNR.str() + ":" + r.TAG.str());
  }
  // TAG identifies the original rows: the day 03 is gone, and the days 04 and 05 carry the numbers
  // 3 and 4.
  EXPECT_THAT(days, ::testing::ElementsAre("  1:01", "  2:02", "  3:04", "  4:05"));
}

TEST_F(StoreTest, RenumberTripsNumbersOneToNInTheCurrentOrder) {
  // In the insertion-order case 3, 1, 2 must become 1, 2, 3: the first row wants a number the
  // second still holds, which the unique SatzNrIndex forbids even for a moment.
  struct Case {
    const char* what;
    const char* index;
    std::vector<std::pair<int, const char*>> rows;  ///< SATZNR, DATUM, inserted in this order
    std::vector<std::string> walked;                ///< SATZNR:DATUM in the order of index
  } cases[] = {
      // After a delete every number falls or stays: one statement does it.
      {"gap after a delete",
       "SatzNrIndex",
       {{1, "940301"}, {2, "940302"}, {4, "940304"}, {5, "940305"}},
       {"  1:940301", "  2:940302", "  3:940304", "  4:940305"}},
      {"gap at the start",
       "SatzNrIndex",
       {{2, "940302"}, {3, "940303"}, {10, "940310"}},
       {"  1:940302", "  2:940303", "  3:940310"}},
      {"two gaps",
       "SatzNrIndex",
       {{1, "940301"}, {3, "940303"}, {5, "940305"}},
       {"  1:940301", "  2:940303", "  3:940305"}},
      {"no gap", "SatzNrIndex", {{1, "940301"}, {2, "940302"}}, {"  1:940301", "  2:940302"}},
      // The rows behind the gap, in the order they were written, would take a number
      // still held: the two steps.
      {"gap with the later number written first",
       "SatzNrIndex",
       {{3, "940303"}, {2, "940302"}},
       {"  1:940302", "  2:940303"}},
      // In date order some numbers rise past others: the two steps.
      {"date order crosses the numbers",
       "DatumIndex",
       {{1, "940310"}, {2, "940305"}, {3, "931231"}},
       {"  1:931231", "  2:940305", "  3:940310"}},
      {"insertion order",
       "",
       {{3, "940301"}, {1, "940302"}, {2, "940303"}},
       {"  1:940301", "  2:940302", "  3:940303"}},
  };
  for (const Case& c : cases) {
    // The fixture's store is shared by the cases, so reopening drops the index and position of the
    // previous one. The second reopening starts the store on the table that the other connection
    // has emptied.
    reopen();
    Sqlite(path).exec("DELETE FROM ReiseTable");
    reopen();
    for (const auto& [number, datum] : c.rows) store->insert_row(trip(number, datum, "Meier"));
    store->set_index(Table::Reise, c.index);
    store->renumber_trips();
    // Renumbering does not keep the former row current. A caller must move or seek before reading
    // again.
    EXPECT_TRUE(store->at_end(Table::Reise)) << c.what;
    EXPECT_THROW(current_number(), NoCurrentRow) << c.what;
    std::vector<std::string> walked;
    ReiseRecord r;
    for (store->move_first(Table::Reise); !store->at_end(Table::Reise);
         store->move_next(Table::Reise)) {
      store->retrieve_row(r);
      walked.push_back(r.SATZNR.str() + ":" + r.DATUM.str());
    }
    EXPECT_EQ(walked, c.walked) << c.what;
    reopen();  // durable
    store->set_index(Table::Reise, c.index);
    EXPECT_EQ(walk().size(), c.rows.size()) << c.what;
  }
}

TEST_F(StoreTest, RenumberTripsRefusesMoreDaysThanThreeDigitsNumberAndChangesNothing) {
  // Written by a separate connection: 1000 rows, one more than three digits can number. The dates
  // 1 to 1000 keep DatumIndex unique, and the x marks the old numbers, so a row that had been
  // renumbered would no longer match the LIKE below.
  Sqlite(path).exec(
      "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 1000) "
      "INSERT INTO ReiseTable (SATZNR, DATUM, NAME) SELECT 'x' || n, n, 'Meier' FROM k");
  store->set_index(Table::Reise, "");
  EXPECT_THROW(store->renumber_trips(), std::out_of_range);
  EXPECT_EQ(Sqlite(path).rows("SELECT count(*) FROM ReiseTable WHERE SATZNR LIKE 'x%'"),
            std::vector<std::string>{"1000"});
}

TEST_F(StoreTest, ATransactionThatThrowsHalfwayLeavesNothing) {
  for (int n = 1; n <= 5; ++n) store->insert_row(trip(n, "94030" + std::to_string(n), "Meier"));
  store->set_index(Table::Reise, "SatzNrIndex");
  store->seek_equal(Table::Reise, "  3");
  const std::string before = file_bytes(path);
  // Not derived from std::exception, so the rollback has to work for any type thrown, and the same
  // exception must reach the caller.
  struct Crash {};
  EXPECT_THROW(store->in_transaction([&] {
    store->delete_row(Table::Reise);
    store->move_first(Table::Reise);
    ReiseRecord r;
    store->retrieve_row(r);
    // Number 9 is free, so the update succeeds and the throw alone ends the transaction, after a
    // delete and an update have been made.
    r.SATZNR = "  9";
    store->update_row(r);
    throw Crash{};
  }),
               Crash);
  // Row 3 was deleted inside the transaction and the position moved to row 1. Undoing restores the
  // row and the position on it.
  EXPECT_EQ(current_number(), "  3");  // the position is where it was, too
  EXPECT_EQ(store->row_count(Table::Reise), 5);
  EXPECT_THAT(walk(), ::testing::ElementsAre("  1", "  2", "  3", "  4", "  5"));
  store.reset();
  EXPECT_TRUE(file_bytes(path) == before);
}

TEST_F(StoreTest, AnInnerTransactionJoinsTheOuterOne) {
  store->in_transaction([&] {
    store->insert_row(employee("Erster"));
    store->in_transaction([&] { store->insert_row(employee("Zweiter")); });
    // The exception is caught inside the outer transaction, which can therefore go on. \"Dritter\"
    // was inserted without error but falls with its inner part, while \"Erster\" and \"Zweiter\"
    // stay.
    try {
      store->in_transaction([&] {
        store->insert_row(employee("Dritter"));
        store->insert_row(employee("Erster"));  // DuplicateKey: this inner part is undone
      });
    } catch (const DuplicateKey&) {
    }
    // The end of the successful inner transaction has committed nothing: another connection still
    // reads the table as empty until the outer one ends.
    Sqlite other(path);
    EXPECT_THAT(other.rows("SELECT count(*) FROM ANTable"),
                ::testing::ElementsAre("0"));  // not yet committed
  });
  Sqlite other(path);
  EXPECT_THAT(other.rows("SELECT trim(ANNAME) FROM ANTable ORDER BY rowid"),
              ::testing::ElementsAre("Erster", "Zweiter"));

  // An inner transaction that completed is still undone when the outer one fails, so \"Vierter\"
  // does not appear and the count stays at 2.
  EXPECT_THROW(store->in_transaction([&] {
    store->in_transaction([&] { store->insert_row(employee("Vierter")); });
    throw std::runtime_error("outer fails");
  }),
               std::runtime_error);
  EXPECT_EQ(store->row_count(Table::AN), 2);
}

TEST_F(StoreTest, ASecondStoreOnTheSameFileIsRefusedWhileTheFirstLives) {
  try {
    // The refusal holds even within one process. It concerns a second store only: tests above read
    // and write the same file through plain SQLite connections while a store is open.
    Store::open_database(path);
    FAIL() << "second open accepted";
  } catch (const DatabaseRefused& e) {
    EXPECT_THAT(e.what(), HasSubstr(path));
    EXPECT_THAT(e.what(), HasSubstr("bereits von einem anderen velmor benutzt"));
  }
  store->insert_row(employee("Meier"));  // the first one goes on working
  EXPECT_EQ(store->row_count(Table::AN), 1);
  reopen();
  EXPECT_EQ(store->row_count(Table::AN), 1);
}

/// The message with which opening the file is refused, "" when it opens.
struct RefusedFileTest : ::testing::Test {
  // No store is opened here, so a test decides what lies at path before the first opening.
  TempDir dir;
  std::string path = dir.file("VELMOR.DAT");
};

TEST_F(RefusedFileTest, AFileThatIsNoSqliteDatabaseStaysByteIdentical) {
  // The third sample has the 15 visible characters of SQLite's file signature but an x where its
  // closing zero byte belongs, so a check that stops at the text would take it for a database.
  for (const std::string& bytes :
       {std::string("Kundenliste\n1;Meier;Köln\n"), std::string(5000, '\x01'),
        std::string("SQLite format 3") + std::string(200, 'x')}) {
    write_file(path, bytes);
    const std::string message = refusal(path);
    EXPECT_THAT(message, HasSubstr(path));
    EXPECT_THAT(message, HasSubstr("keine SQLite-Datenbank"));
    EXPECT_THAT(message, HasSubstr("bleibt unverändert"));
    EXPECT_EQ(file_bytes(path), bytes);
    // Opening must not leave a rollback journal beside a foreign file either.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  }
  // An SQLite header over garbage: SQLite itself finds it unreadable.
  const std::string damaged = std::string("SQLite format 3\0", 16) + std::string(4080, '\x5A');
  write_file(path, damaged);
  const std::string message = refusal(path);
  EXPECT_THAT(message, HasSubstr(path));
  EXPECT_THAT(message, HasSubstr("bleibt unverändert"));
  EXPECT_TRUE(file_bytes(path) == damaged);
}

TEST_F(RefusedFileTest, ADatabaseOfAnotherSchemaStaysByteIdentical) {
  // The cases cover wrong columns, a view in place of a table, an index that is not unique, an
  // index name taken by a table, and rows that break a unique index. In the last one the table
  // itself fits, and only the two rows named Meier stand in the way of NameIndex.
  const struct {
    const char* sql;
    const char* reason;
  } cases[] = {
      {"CREATE TABLE ReiseTable (id INTEGER PRIMARY KEY, ort TEXT); INSERT INTO ReiseTable VALUES "
       "(1, 'Köln');",
       "die Tabelle ReiseTable hat andere Spalten"},
      {"CREATE TABLE ANTable (ANNAME TEXT, ANSTRASSE TEXT); CREATE TABLE other (x);",
       "die Tabelle ANTable hat andere Spalten"},
      {"CREATE VIEW KSTable AS SELECT 1;", "KSTable ist keine Tabelle"},
      {"CREATE TABLE ANTable (ANNAME, ANSTRASSE, ANPLZ, ANORT, ANFIAMT, ANFIPLZ);"
       "CREATE INDEX NameIndex ON ANTable (ANNAME);",
       "der Index NameIndex ist anders angelegt"},
      {"CREATE TABLE NameIndex (x);", "der Name NameIndex ist anders belegt"},
      {"CREATE TABLE ANTable (ANNAME, ANSTRASSE, ANPLZ, ANORT, ANFIAMT, ANFIPLZ);"
       "INSERT INTO ANTable VALUES ('Meier', '', '', '', '', ''), ('Meier', '', '', '', '', '');",
       "enthält einen Schlüssel doppelt"},
  };
  for (const auto& c : cases) {
    // Removing the former file lets the SQL start from an empty database; otherwise tables of the
    // previous case would collide or be refused first.
    std::filesystem::remove(path);
    Sqlite(path).exec(c.sql);
    const std::string bytes = file_bytes(path);
    const std::string message = refusal(path);
    EXPECT_THAT(message, HasSubstr(path)) << c.sql;
    EXPECT_THAT(message, HasSubstr(c.reason)) << c.sql;
    EXPECT_THAT(message, HasSubstr("bleibt unverändert"));
    EXPECT_TRUE(file_bytes(path) == bytes) << c.sql;
  }
}

TEST_F(RefusedFileTest, AnEmptyFileIsANewDatabase) {
  // SQLite treats a file of zero bytes as an empty database, so this one gets the tables instead
  // of the refusal that foreign content meets.
  write_file(path, "");
  auto store = Store::open_database(path);
  store->insert_row(employee("Meier"));
  EXPECT_EQ(store->row_count(Table::AN), 1);
}

TEST_F(RefusedFileTest, OurSchemaWrittenByAnotherProgramIsUsedAndCompleted) {
  // A script's file: other spelling of names and types, one table only, with a row.
  Sqlite(path).exec(
      "CREATE TABLE antable (AnName VARCHAR(25), ANSTRASSE, ANPLZ, ANORT, ANFIAMT, ANFIPLZ);"
      "INSERT INTO antable VALUES ('Müller', 'Weg 2', '54321', 'Bonn', 'Bonn', '53100');");
  // Opening adds what is missing: the script made neither ReiseTable nor NameIndex, yet both are
  // used below. Table and column names match regardless of case, and the declared types may
  // differ.
  auto store = Store::open_database(path);
  ANRecord r;
  store->retrieve_row(r);
  EXPECT_EQ(r.ANNAME.view(), fixed_width(cp("Müller"), 25));  // a short text reads padded
  EXPECT_EQ(store->row_count(Table::Reise), 0);
  store->set_index(Table::AN, "NameIndex");
  store->insert_row(r);  // padded now, so no longer the script's text
  EXPECT_THROW(store->insert_row(r), DuplicateKey);
  store->insert_row(trip(1, "940305", "Meier"));
  EXPECT_EQ(store->row_count(Table::Reise), 1);
}

TEST_F(RefusedFileTest, ADirectoryOrFileWithoutWriteAccess) {
  // Root may write anywhere: the refusal is the one an unprivileged user is shown.
  std::filesystem::permissions(dir.path, std::filesystem::perms::all);

  const std::string locked_dir = dir.file("readonly");
  std::filesystem::create_directory(locked_dir);
  const std::string in_locked_dir = locked_dir + "/VELMOR.DAT";
  std::filesystem::permissions(
      locked_dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
  std::string message = refusal_as_unprivileged(in_locked_dir);
  EXPECT_THAT(message, HasSubstr(in_locked_dir));
  EXPECT_THAT(message, HasSubstr("das Verzeichnis ist schreibgeschützt"));
  EXPECT_FALSE(std::filesystem::exists(in_locked_dir));

  // A database of ours in it: no journal could be written beside it.
  std::filesystem::permissions(locked_dir, std::filesystem::perms::all);
  Store::open_database(in_locked_dir).reset();
  // The file is writable for everyone, so only the directory can be the reason for the refusal
  // that follows.
  std::filesystem::permissions(in_locked_dir, std::filesystem::perms::all);
  std::filesystem::permissions(
      locked_dir, std::filesystem::perms::others_write | std::filesystem::perms::group_write,
      std::filesystem::perm_options::remove);
  message = refusal_as_unprivileged(in_locked_dir);
  EXPECT_THAT(message, HasSubstr("das Verzeichnis ist schreibgeschützt"));

  // Now the roles are swapped: the directory is opened to everyone and the file is read-only, so
  // the message must name the file's own permissions.
  std::filesystem::permissions(in_locked_dir, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
  std::filesystem::permissions(locked_dir, std::filesystem::perms::all);
  const std::string bytes = file_bytes(in_locked_dir);
  message = refusal_as_unprivileged(in_locked_dir);
  EXPECT_THAT(message, HasSubstr(in_locked_dir));
  EXPECT_THAT(message, HasSubstr("keine Schreibrechte für die Datei"));
  EXPECT_EQ(file_bytes(in_locked_dir), bytes);
}

}  // namespace
}  // namespace velmor
