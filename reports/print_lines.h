#pragma once
#include <string>

#include "reports/layout.h"
#include "ui/printer.h"

namespace velmor {

/// Opens the printer once and sends each line followed by CR LF, one write per line.
/// A PrinterFault part-way leaves the lines already written; the printer is closed
/// on every path.
void print_lines(Printer& printer, const PrintedLines& lines);

/// All the bytes print_lines sends for the lines, in one text.
std::string printer_bytes(const PrintedLines& lines);

}  // namespace velmor
