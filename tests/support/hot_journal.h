#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "support/files.h"

namespace velmor::testing {

inline void exec_sql(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error << sql;
}

/// What a writer killed in the middle of a transaction on the database leaves: some
/// pages already written over, and the hot journal beside them. The transaction runs on
/// a copy and is copied back while it runs.
inline void leave_hot_journal(const std::string& path, const std::string& change) {
  namespace fs = std::filesystem;
  const std::string scratch = fs::path(path).parent_path() / "scratch.db";
  fs::copy_file(path, scratch);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
  exec_sql(db, "BEGIN;" + change);
  ASSERT_EQ(sqlite3_db_cacheflush(db), SQLITE_OK);  // the pages written over
  const std::string unchanged = file_bytes(path);
  fs::copy_file(scratch, path, fs::copy_options::overwrite_existing);
  fs::copy_file(scratch + "-journal", path + "-journal");
  exec_sql(db, "ROLLBACK");
  sqlite3_close(db);
  fs::remove(scratch);
  ASSERT_NE(file_bytes(path), unchanged) << "nothing written over";
}

}  // namespace velmor::testing
