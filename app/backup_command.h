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

int run_backup(const Invocation& invocation);

}  // namespace velmor
