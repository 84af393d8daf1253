/*
 * Sends report lines to a printer or gathers them in one string, with the same line end in both so
 * that the bytes agree.
 */
#include "reports/print_lines.h"

namespace velmor {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

class OpenPrinter {
 public:
  // If open() throws, no object exists yet, so the destructor does not run and close() is not
  // called.
  explicit OpenPrinter(Printer& printer) : printer_(printer) { printer_.open(); }
  ~OpenPrinter() { printer_.close(); }
  OpenPrinter(const OpenPrinter&) = delete;
  OpenPrinter& operator=(const OpenPrinter&) = delete;

 private:
  Printer& printer_;
};

}  // namespace

void print_lines(Printer& printer, const PrintedLines& lines) {
  OpenPrinter open(printer);
  std::string line_out;
  for (const std::string& line : lines) {
    line_out.assign(line);
    line_out += kLineEnd;
    printer.write(line_out);
  }
}

std::string printer_bytes(const PrintedLines& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  return bytes;
}

}  // namespace velmor
