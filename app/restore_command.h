#pragma once
#include <string>
#include <vector>

#include "app/subcommands.h"

namespace velmor {

// `velmor restore FILE`: a copy back in the place of VELMOR.DAT, the file there kept.

struct RestoreRequest : Request {
  std::string file;  ///< the copy to restore
};

RestoreRequest parse_restore(const std::vector<std::string>& arguments);
std::string restore_help();

int run_restore(const Invocation& invocation);

}  // namespace velmor
