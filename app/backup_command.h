#pragma once
#include <string>
#include <vector>

#include "app/subcommands.h"

namespace velmor {

// `velmor backup`: a checked copy of VELMOR.DAT, also while a velmor works on it.

struct BackupRequest : Request {
  std::string file;  ///< the copy; empty for the name of the time it is made
  int keep = 0;      ///< --keep: how many copies of that name stay; 0 for all
};

BackupRequest parse_backup(const std::vector<std::string>& arguments);
std::string backup_help();

/// The name of a copy made at this time stamp (YYYYMMDD-HHMMSS): VELMOR.DAT.<stamp>.
std::string copy_name(const std::string& stamp);
/// True for a name copy_name gives.
bool is_copy_name(std::string_view name);
/// The names in `names` that --keep removes: of copy_name's form, all but the `keep`
/// newest, and never `made`, the copy just made.
std::vector<std::string> copies_to_remove(std::vector<std::string> names, int keep,
                                          const std::string& made);

int run_backup(const std::vector<std::string>& arguments);

}  // namespace velmor
