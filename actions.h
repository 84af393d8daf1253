#pragma once
#include <memory>

#include "core/main_screen.h"

namespace velmor {

/// Every mask of the program on its key and legend row. main.cpp and the tests that
/// drive the whole program use this one table.
inline MainActions program_actions() {
  MainActions actions;
  return actions;
}

}  // namespace velmor
