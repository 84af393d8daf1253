#pragma once
#include "reports/layout.h"
#include "ui/printer.h"

namespace velmor {

/// Opens the printer once and sends each line followed by CR LF, one write per line.
/// A PrinterFault part-way leaves the lines already written; the printer is closed
/// on every path.
void print_lines(Printer& printer, const PrintedLines& lines);

}  // namespace velmor
