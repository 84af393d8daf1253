// Opening VELMOR.DAT when other files lie beside it or it is not quite this program's:
// a journal left by a killed writer, a WAL, a journal that names further files, columns
// declared with other types, a link into another directory. A file that is refused stays
// exactly as it was, and so do the files beside it and anywhere else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "refusal.h"
#include "sqlite_client.h"
#include "store/store.h"
#include "store/store_schema.h"
#include "support/as_user.h"
#include "support/files.h"
#include "support/hot_journal.h"
#include "support/test_app.h"
#include "text/formats.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using velmor::testing::file_bytes;
using velmor::testing::leave_hot_journal;
using velmor::testing::refusal;
using velmor::testing::refusal_as_unprivileged;
using velmor::testing::Sqlite;
using velmor::testing::TempDir;
using velmor::testing::write_file;

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error << sql;
}

/// The message with which opening the file is refused, "" when it opens.
/// The program's four tables, each column declared with the given type.
std::string tables_sql(const std::string& text_type, const std::string& number_type) {
  std::string sql;
  for (const TableDef& table : table_defs()) {
    sql += "CREATE TABLE " + table.name + " (";
    for (const ColumnDef& column : table.columns) {
      if (&column != &table.columns.front()) sql += ", ";
      sql += column.name + ' ' + (column.sql_type == std::string("TEXT") ? text_type : number_type);
    }
    sql += ");";
  }
  return sql;
}

constexpr char kEmployee[] = "INSERT INTO ANTable (ANNAME) VALUES ('Meier');";

void write_database(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  exec(db, sql);
  sqlite3_close(db);
}

/// A database in WAL mode as another program holds it open: its newest rows in the -wal.
void leave_wal(const std::string& path, const std::string& sql) {
  const std::string scratch = fs::path(path).parent_path() / "scratch.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA journal_mode = WAL;" + sql);
  for (const char* suffix : {"", "-wal", "-shm"})
    fs::copy_file(scratch + suffix, path + suffix, fs::copy_options::overwrite_existing);
  sqlite3_close(db);
  fs::remove(scratch);
}

/// Overwrites the root page of the table's b-tree with garbage: reading its rows fails.
void damage_table(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                     -1, &q, nullptr);
  sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  const int page = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : 0;
  sqlite3_finalize(q);
  sqlite3_close(db);
  ASSERT_GT(page, 1);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(page - 1) * 4096);
  file << std::string(4096, '\x5A');
}

/// The file and whatever lies beside it under SQLite's names, byte for byte.
std::map<std::string, std::string> file_and_companions(const std::string& path) {
  std::map<std::string, std::string> found;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    if (fs::exists(path + suffix)) found[suffix] = file_bytes(path + suffix);
  return found;
}

TEST(StoreOpen, AFileItRefusesStaysAsItWasWithItsJournalOrWal) {
  const struct Case {
    const char* what;
    std::function<void(const std::string& path)> write;
    const char* reason;
  } cases[] = {
      {"another program's tables of the same names, its journal hot",
       [](const std::string& path) {
         write_database(path,
                        "CREATE TABLE ReiseTable (id INTEGER PRIMARY KEY, ort TEXT);"
                        "INSERT INTO ReiseTable VALUES (1, 'Köln');");
         leave_hot_journal(path,
                           "INSERT INTO ReiseTable (ort) SELECT hex(randomblob(2000)) FROM "
                           "ReiseTable, ReiseTable, ReiseTable;");
       },
       "die Tabelle ReiseTable hat andere Spalten"},
      {"another program's tables, none of ours, its journal hot",
       [](const std::string& path) {
         write_database(path, "CREATE TABLE kunden (name TEXT, ort TEXT);");
         leave_hot_journal(path, "INSERT INTO kunden VALUES ('Meier', 'Köln');");
       },
       "keine Datenbank von velmor (sie enthält nur andere Tabellen)"},
      {"another program's tables, none of ours",
       [](const std::string& path) {
         write_database(path,
                        "CREATE TABLE kunden (name TEXT, ort TEXT);"
                        "CREATE INDEX ReiseIndex ON kunden (ort);");
       },
       "keine Datenbank von velmor (sie enthält nur andere Tabellen)"},
      {"our tables in WAL mode, the newest rows in the -wal",
       [](const std::string& path) { leave_wal(path, tables_sql("TEXT", "INTEGER") + kEmployee); },
       "VELMOR.DAT-wal"},
      {"another program's tables in WAL mode",
       [](const std::string& path) {
         leave_wal(path, "CREATE TABLE ReiseTable (id INTEGER PRIMARY KEY, ort TEXT);");
       },
       "VELMOR.DAT-wal"},
      {"our file with damaged trip days and without its employer table",
       [](const std::string& path) {
         Store::open_database(path)->insert_row(ANRecord{});
         write_database(path, "DROP TABLE AGTable;");
         damage_table(path, "ReiseTable");
       },
       "die Datei ist beschädigt"},
      {"our tables with every column declared INTEGER",
       [](const std::string& path) {
         write_database(path, tables_sql("INTEGER", "INTEGER") +
                                  "INSERT INTO ReiseTable (SATZNR, VON) VALUES ('  1', '0800');");
       },
       "die Spalte AGANREDE der Tabelle AGTable hat einen anderen Typ"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    c.write(path);
    const auto before = file_and_companions(path);
    const std::string message = refusal(path);
    EXPECT_THAT(message, HasSubstr(path)) << c.what;
    EXPECT_THAT(message, HasSubstr(c.reason)) << c.what;
    EXPECT_THAT(message, HasSubstr("unverändert")) << c.what;
    EXPECT_TRUE(file_and_companions(path) == before) << c.what;
  }
}

/// The database as a commit killed after its first page leaves it: page 1 counts the
/// pages the transaction appends, under the next change counter, and those pages are
/// not written yet.
void kill_after_first_page(const std::string& path, std::uintmax_t size_before) {
  const auto pages = static_cast<std::uint32_t>(fs::file_size(path) / 4096);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  unsigned char counter[4];
  file.seekg(24);
  file.read(reinterpret_cast<char*>(counter), 4);
  const std::uint32_t next =
      (std::uint32_t{counter[0]} << 24 | counter[1] << 16 | counter[2] << 8 | counter[3]) + 1;
  auto put = [&](std::streamoff offset, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    file.seekp(offset);
    file.write(bytes, 4);
  };
  put(24, next);   // the change counter
  put(28, pages);  // the page count, valid for ...
  put(92, next);   // ... this change counter
  file.close();
  fs::resize_file(path, size_before);
}

// Pages of a killed save are written over, and the journal holds them as they were.
TEST(StoreOpen, OurFileWithTheHotJournalOfAKilledSaveOpensRolledBack) {
  for (const bool appended_pages_written : {true, false}) {
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    Store::open_database(path)->insert_row(ANRecord{});
    write_database(path, "UPDATE ANTable SET ANNAME = 'vor dem Absturz'");
    const auto size_before = fs::file_size(path);
    // The killed save grows the table by many pages, the database file with it.
    leave_hot_journal(path,
                      "INSERT INTO ANTable (ANNAME) SELECT hex(randomblob(1500)) FROM ANTable, "
                      "(SELECT 1 UNION SELECT 2 UNION SELECT 3), (SELECT 1 UNION SELECT 2);"
                      "INSERT INTO ANTable (ANNAME) SELECT hex(randomblob(1500)) FROM ANTable;");
    if (!appended_pages_written) kill_after_first_page(path, size_before);
    auto store = Store::open_database(path);
    EXPECT_EQ(store->row_count(Table::AN), 1) << appended_pages_written;
    ANRecord r;
    store->retrieve_row(r);
    EXPECT_EQ(r.ANNAME.view(), fixed_width("vor dem Absturz", 25)) << appended_pages_written;
    EXPECT_FALSE(fs::exists(path + "-journal")) << appended_pages_written;
  }
}

/// A hot journal with no pages to give back that names a super-journal: the journal of
/// one of several databases written in one transaction.
std::string journal_naming(const std::string& super_journal, std::uint32_t database_pages) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string magic = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
  std::string journal =
      magic + be32(0) + be32(0x1234) + be32(database_pages) + be32(512) + be32(4096);
  journal.resize(512, '\0');
  std::uint32_t checksum = 0;
  for (char ch : super_journal) checksum += static_cast<std::uint32_t>(static_cast<int>(ch));
  journal += be32(0x40000000 / 4096 + 1) + super_journal +
             be32(static_cast<std::uint32_t>(super_journal.size())) + be32(checksum) + magic;
  return journal;
}

TEST(StoreOpen, AJournalThatNamesOtherFilesIsRefusedAndNoFileIsDeleted) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  Store::open_database(path)->insert_row(ANRecord{});
  TempDir home;  // the user's files, in a directory of their own
  const std::string decoy = home.file("Briefe.txt");
  write_file(decoy, "Sehr geehrte Damen und Herren,\n");
  write_file(path + "-journal",
             journal_naming(decoy, static_cast<std::uint32_t>(fs::file_size(path) / 4096)));
  const auto before = file_and_companions(path);

  const std::string message = refusal(path);
  EXPECT_THAT(message, HasSubstr(path + "-journal"));
  EXPECT_THAT(message, HasSubstr("unverändert"));
  ASSERT_TRUE(fs::exists(decoy));
  EXPECT_EQ(file_bytes(decoy), "Sehr geehrte Damen und Herren,\n");
  EXPECT_TRUE(file_and_companions(path) == before);
}

// Text columns keep text when their declared type lets SQLite store it as given;
// an integer affinity would make 0800 the number 800.
TEST(StoreOpen, ColumnTypesThatKeepWhatIsStoredAreOursOthersAreRefused) {
  const struct {
    const char* text_type;
    const char* number_type;
    bool refused;
  } cases[] = {
      {"TEXT", "INTEGER", false},
      {"VARCHAR(25)", "BIGINT", false},
      {"", "", false},
      {"CHARACTER(6)", "INT", false},
      {"INTEGER", "INTEGER", true},
      {"NUMERIC", "INTEGER", true},
      {"REAL", "INTEGER", true},
      {"TEXT", "REAL", true},
      {"TEXT", "TEXT", true},
  };
  for (const auto& c : cases) {
    const std::string declared = std::string("'") + c.text_type + "' and '" + c.number_type + "'";
    TempDir dir;
    const std::string path = dir.file("VELMOR.DAT");
    write_database(path, tables_sql(c.text_type, c.number_type));
    if (c.refused) {
      EXPECT_THAT(refusal(path), HasSubstr("hat einen anderen Typ")) << declared;
      continue;
    }
    ReiseRecord trip;
    trip.SATZNR = "  1";
    trip.VON = "0800";
    trip.DATUM = "940305";
    Store::open_database(path)->insert_row(trip);
    auto store = Store::open_database(path);
    store->move_first(Table::Reise);
    ReiseRecord read;
    store->retrieve_row(read);
    EXPECT_EQ(read.VON.view(), "0800") << declared;
    EXPECT_EQ(read.SATZNR.view(), "  1") << declared;
  }
}

// SQLite writes the journal beside the file the link leads to.
TEST(StoreOpen, ALinkIntoADirectoryItMayNotWriteIsRefused) {
  TempDir dir;
  fs::permissions(dir.path, fs::perms::all);
  const fs::path elsewhere = dir.path / "archiv";
  fs::create_directory(elsewhere);
  const std::string target = (elsewhere / "reisen.db").string();
  Store::open_database(target).reset();
  fs::permissions(target, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                              ~fs::perms::others_exec);
  fs::permissions(elsewhere,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const fs::path work = dir.path / "arbeit";
  fs::create_directory(work);
  fs::permissions(work, fs::perms::all);
  const std::string link = (work / "VELMOR.DAT").string();
  fs::create_symlink(target, link);
  const std::string bytes = file_bytes(target);

  const std::string message = refusal_as_unprivileged(link);
  EXPECT_THAT(message, HasSubstr(link));
  EXPECT_THAT(message, HasSubstr(elsewhere.string()));
  EXPECT_THAT(message, HasSubstr("ist schreibgeschützt"));
  EXPECT_EQ(file_bytes(target), bytes);

  // A link into a directory it may write is followed, and the journal goes there.
  fs::permissions(elsewhere, fs::perms::all);
  EXPECT_EQ(refusal_as_unprivileged(link), "");
}

// SQLite would open the FIFO to read the journal and wait there for a writer.
TEST(StoreOpen, AJournalThatIsNoFileIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  Store::open_database(path)->insert_row(ANRecord{});
  const std::string bytes = file_bytes(path);
  ASSERT_EQ(::mkfifo((path + "-journal").c_str(), 0600), 0);

  const std::string message = refusal(path);
  EXPECT_THAT(message, HasSubstr(path + "-journal ist keine normale Datei"));
  EXPECT_THAT(message, HasSubstr("unverändert"));
  EXPECT_EQ(file_bytes(path), bytes);
  EXPECT_EQ(fs::status(path + "-journal").type(), fs::file_type::fifo);
}

TEST(StoreOpen, ALinkToNothingIsRefusedAndNothingIsMade) {
  TempDir dir;
  const std::string link = dir.file("VELMOR.DAT");
  fs::create_symlink(dir.file("reisen.db"), link);
  EXPECT_EQ(refusal(link),
            link + " kann nicht geöffnet werden: die Verknüpfung führt zu keiner Datei.");
  EXPECT_FALSE(fs::exists(dir.file("reisen.db")));
  EXPECT_TRUE(fs::is_symlink(link));
}

/// The hot journal a save killed in the middle leaves beside a copy of the database at
/// path in which the employer is "GEHACKT GmbH": rolled back into another file, it
/// writes that employer there.
std::string planted_journal(const std::string& path) {
  const std::string other = fs::path(path).parent_path() / "anderswo.db";
  fs::copy_file(path, other);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  exec(db, "UPDATE AGTable SET AGNAME = 'GEHACKT GmbH'; BEGIN; UPDATE AGTable SET AGNAME = 'x'");
  EXPECT_EQ(sqlite3_db_cacheflush(db), SQLITE_OK);
  const std::string journal = file_bytes(other + "-journal");
  exec(db, "ROLLBACK");
  sqlite3_close(db);
  fs::remove(other);
  return journal;
}

/// A directory that everyone may write in, with the sticky bit, as /tmp or a team share.
struct SharedDirectory {
  TempDir dir;
  std::string path = dir.file("VELMOR.DAT");
  SharedDirectory() { fs::permissions(dir.path, fs::perms::all | fs::perms::sticky_bit); }

  /// Velmor's file of the user running the test (or of nobody), with an employer.
  void write_database(uid_t owner) {
    auto store = Store::open_database(path);
    AGRecord employer;
    employer.AGNAME = "Muster AG";
    store->insert_row(employer);
    store.reset();
    if (owner != ::geteuid()) {
      ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
  }
  /// Writes the file as the user uid does, in a process of that user.
  void plant(uid_t uid, const std::string& name, const std::string& bytes) {
    const auto done = testing::output_as(uid, [&] {
      testing::write_file(name, bytes);
      return std::string("geschrieben");
    });
    ASSERT_EQ(done.value_or(""), "geschrieben");
  }
  std::string employer() { return Sqlite(path).rows("SELECT rtrim(AGNAME) FROM AGTable").at(0); }
};

// A journal rolled back writes its pages into the file: only the user's own is, or one of
// the database file's owner; another user's, a link to a journal of one's own or to
// nothing leave both files as they are.
TEST(StoreOpen, AJournalThatIsNotTheUsersOwnIsRefusedAndNeitherFileIsTouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  const uid_t me = ::geteuid();
  const struct Case {
    const char* what;
    uid_t database_owner;
    std::function<void(SharedDirectory&, const std::string& journal)> plant;
    const char* reason;  ///< "" when the journal is rolled back
  } cases[] = {
      {"planted by another user, made on another database", me,
       [](SharedDirectory& shared, const std::string& journal) {
         shared.plant(testing::kNobody, shared.path + "-journal", journal);
       },
       "gehört einem anderen Benutzer"},
      {"a link to a journal of the user's own", me,
       [](SharedDirectory& shared, const std::string& journal) {
         write_file(shared.dir.file("journal"), journal);
         fs::create_symlink("journal", shared.path + "-journal");
       },
       "ist eine Verknüpfung"},
      {"a link to nothing", me,
       [](SharedDirectory& shared, const std::string&) {
         fs::create_symlink("nirgends", shared.path + "-journal");
       },
       "ist eine Verknüpfung"},
      {"the user's own", me,
       [](SharedDirectory& shared, const std::string& journal) {
         write_file(shared.path + "-journal", journal);
       },
       ""},
      {"of the database file's owner", testing::kNobody,
       [](SharedDirectory& shared, const std::string& journal) {
         shared.plant(testing::kNobody, shared.path + "-journal", journal);
       },
       ""},
  };
  for (const Case& c : cases) {
    SharedDirectory shared;
    shared.write_database(c.database_owner);
    c.plant(shared, planted_journal(shared.path));
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(shared.dir.path))
      if (!fs::is_symlink(entry.path())) before[entry.path()] = file_bytes(entry.path());

    const std::string message = refusal(shared.path);
    if (*c.reason == '\0') {
      EXPECT_EQ(message, "") << c.what;
      EXPECT_EQ(shared.employer(), "GEHACKT GmbH") << c.what;
      EXPECT_FALSE(fs::exists(shared.path + "-journal")) << c.what;
      continue;
    }
    EXPECT_EQ(message, shared.path + " kann nicht geöffnet werden: die Journaldatei " +
                           shared.path + "-journal " + c.reason +
                           "; sie und alle anderen Dateien bleiben unverändert.")
        << c.what;
    for (const auto& [name, bytes] : before) EXPECT_EQ(file_bytes(name), bytes) << c.what;
    EXPECT_FALSE(fs::exists(shared.dir.file("nirgends"))) << c.what;
    EXPECT_TRUE(fs::is_symlink(shared.path + "-journal") || fs::exists(shared.path + "-journal"))
        << c.what;
  }
}

// What lies beside the file once velmor runs is judged as at the start: a save neither
// rolls back another user's journal nor writes through one, nor follows a link, and fails.
TEST(StoreOpen, AJournalPlantedWhileTheProgramRunsIsNeitherUsedNorFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  const struct Case {
    const char* what;
    std::function<void(SharedDirectory&, const std::string& journal)> plant;
  } cases[] = {
      {"another user's hot journal, made on another database",
       [](SharedDirectory& shared, const std::string& journal) {
         shared.plant(testing::kNobody, shared.path + "-journal", journal);
       }},
      {"another user's empty file",
       [](SharedDirectory& shared, const std::string&) {
         shared.plant(testing::kNobody, shared.path + "-journal", "");
       }},
      {"a link to another user's file",
       [](SharedDirectory& shared, const std::string&) {
         shared.plant(testing::kNobody, shared.dir.file("fremd"), "fremd\n");
         fs::create_symlink("fremd", shared.path + "-journal");
       }},
      {"a link to nothing",
       [](SharedDirectory& shared, const std::string&) {
         fs::create_symlink("nirgends", shared.path + "-journal");
       }},
  };
  for (const Case& c : cases) {
    SharedDirectory shared;
    shared.write_database(::geteuid());
    const std::string journal = planted_journal(shared.path);
    auto store = Store::open_database(shared.path);
    c.plant(shared, journal);
    std::map<std::string, std::string> planted;
    for (const auto& entry : fs::directory_iterator(shared.dir.path))
      if (!fs::is_symlink(entry.path()) && entry.path() != shared.path)
        planted[entry.path()] = file_bytes(entry.path());

    EXPECT_THROW(store->insert_row(ANRecord{}), StoreError) << c.what;
    store.reset();
    for (const auto& [name, bytes] : planted) EXPECT_EQ(file_bytes(name), bytes) << c.what;
    EXPECT_FALSE(fs::exists(shared.dir.file("nirgends"))) << c.what;
    fs::remove(shared.path + "-journal");
    EXPECT_EQ(shared.employer(), "Muster AG") << c.what;
    EXPECT_THAT(Sqlite(shared.path).rows("PRAGMA integrity_check"), ::testing::ElementsAre("ok"))
        << c.what;
    EXPECT_EQ(Store::open_database(shared.path)->row_count(Table::AN), 0) << c.what;
  }
}

// SQLite's own file layer spells a file's name in full in at most 512 bytes; velmor names
// its file relative to the directory it works in, a link in it followed to its file.
TEST(StoreOpen, ADirectoryDeeperThanSQLiteSpellsANameIsWorkedIn) {
  TempDir dir;
  fs::path deep = dir.path;
  while (deep.string().size() <= 640) deep /= "ein-verzeichnis-mit-langem-namen";
  fs::create_directories(deep);
  // The file, and the journal of a killed save beside it, made where the names are short.
  const std::string short_path = dir.file("VELMOR.DAT");
  Store::open_database(short_path)->insert_row(ANRecord{});
  write_database(short_path, "UPDATE ANTable SET ANNAME = 'vor dem Absturz'");
  leave_hot_journal(short_path, "DELETE FROM ANTable;");
  fs::rename(short_path, deep / "reisen.db");
  fs::rename(short_path + "-journal", deep / "reisen.db-journal");
  fs::create_symlink("reisen.db", deep / "VELMOR.DAT");

  const fs::path here = fs::current_path();
  fs::current_path(deep);
  std::string message = "opened";
  try {
    auto store = Store::open_database("VELMOR.DAT");
    EXPECT_FALSE(fs::exists(deep / "reisen.db-journal"));  // rolled back
    ANRecord r;
    store->retrieve_row(r);
    EXPECT_EQ(r.ANNAME.view(), fixed_width("vor dem Absturz", 25));
    r.ANNAME = "Anna Berg";
    store->insert_row(r);
    EXPECT_EQ(store->row_count(Table::AN), 2);
    store.reset();
    // Named in full, as a command may name a copy it is given.
    EXPECT_EQ(Store::open_database((deep / "VELMOR.DAT").string())->row_count(Table::AN), 2);
  } catch (const StoreError& e) {
    message = e.what();
  }
  fs::current_path(here);
  EXPECT_EQ(message, "opened");
  EXPECT_TRUE(fs::is_symlink(deep / "VELMOR.DAT"));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(deep)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"VELMOR.DAT", "reisen.db"}));
  // From elsewhere, the name in full is longer than SQLite takes.
  const std::string long_name = (deep / "VELMOR.DAT").string();
  EXPECT_EQ(refusal(long_name), long_name +
                                    " kann nicht geöffnet werden: der Name der Datei ist länger "
                                    "als die 512 Bytes, die SQLite nimmt.");
}

}  // namespace
}  // namespace velmor
