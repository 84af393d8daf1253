#pragma once
#include <string>

#include "trips/main_screen.h"
#include "ui/printer.h"

namespace velmor {

/// Start-up with the real terminal, the main screen, and the end; the exit status.
/// `directory` is velmor's -C as given (empty without one), for a command it tells the
/// user to run.
int run_program(const MainActions& actions, Printer& printer, PdfWriter& pdf,
                const std::string& directory);

}  // namespace velmor
