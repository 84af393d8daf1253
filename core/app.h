#pragma once
#include "core/console.h"
#include "core/printer.h"
#include "core/records.h"
#include "core/store.h"
#include "core/windows.h"

namespace velmor {

/// Everything a mask works on, passed by reference; there are no globals.
struct App {
  Console& con;
  Windows& win;
  Store& store;
  Printer& printer;
  Records rec;  ///< the shared current records
};

}  // namespace velmor
