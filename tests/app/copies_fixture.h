#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/busy_file.h"
#include "support/export_fixture.h"
#include "support/files.h"
#include "support/test_app.h"

namespace velmor::testing {

/// The names in the directory, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// The record numbers of the trip days a database holds, as another client reads them.
inline std::vector<std::string> days_in(const std::string& path) {
  OtherClient client(path);
  return client.rows("SELECT trim(SATZNR) FROM ReiseTable ORDER BY CAST(SATZNR AS INTEGER)");
}

/// The record numbers of the export fixture's days.
inline const std::vector<std::string> kFixtureNumbers = {"1", "2", "3", "4", "5", "17"};

/// The local time stamp `later` seconds from now, as the names of copies carry it.
inline std::string stamp_in(int later) {
  const std::time_t at = std::time(nullptr) + later;
  std::tm local{};
  ::localtime_r(&at, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

/// Puts the database in WAL mode as another tool does, and ends that tool: its WAL is put
/// back into the file and removed.
inline void put_in_wal_mode(const std::string& path) {
  OtherClient(path).exec("PRAGMA journal_mode = WAL");
  ASSERT_EQ(file_bytes(path).substr(18, 2), "\x02\x02");
  ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
}

/// A directory whose VELMOR.DAT holds the export fixture's days.
struct BackupFixture : ::testing::Test {
  TempDir dir;
  std::string database = dir.file("VELMOR.DAT");
  void SetUp() override { write_export_fixture(database); }
};

}  // namespace velmor::testing
