#pragma once
#include "trips/main_screen.h"
#include "ui/printer.h"

namespace velmor {

/// Start-up with the real terminal, the main screen, and the end; the exit status.
int run_program(const MainActions& actions, Printer& printer, PdfWriter& pdf);

}  // namespace velmor
