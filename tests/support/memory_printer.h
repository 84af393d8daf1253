#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/printer.h"

namespace velmor {

/// Keeps what is printed in memory; can be told to fail like a printer that is off.
class MemoryPrinter : public Printer {
 public:
  void open() override {
    if (fail_on_open) throw PrinterFault("printer off");
    ++opens;
  }
  void write(std::string_view bytes) override {
    if (fail_after_writes >= 0 && writes >= fail_after_writes) throw PrinterFault("printer off");
    ++writes;
    output += bytes;
  }
  void close() override {}

  std::string output;  ///< everything written, code page 437
  int opens = 0;
  int writes = 0;
  bool fail_on_open = false;
  int fail_after_writes = -1;  ///< fail once this many writes went through; -1 never
};

/// Keeps each PDF it is asked for, by file name and the bytes it was made from; can be
/// told to fail.
class MemoryPdfWriter : public PdfWriter {
 public:
  void write_pdf(const std::string& file_name, std::string_view printer_bytes) override {
    if (!fault.empty()) throw PdfFault(fault);
    pdfs.emplace_back(file_name, printer_bytes);
  }

  std::vector<std::pair<std::string, std::string>> pdfs;  ///< file name, printer bytes
  std::string fault;                                      ///< when set, every PDF fails with it
};

}  // namespace velmor
