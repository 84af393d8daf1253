#pragma once
#include "store/records.h"
#include "store/store.h"
#include "terminal/console.h"
#include "ui/printer.h"
#include "ui/windows.h"

namespace velmor {

/// Everything a mask works on, passed by reference; there are no globals.
struct App {
  Console& con;
  Windows& win;
  Store& store;
  Printer& printer;
  PdfWriter& pdf;  ///< every printed report also as a PDF
  Records rec;     ///< the shared current records
};

}  // namespace velmor
