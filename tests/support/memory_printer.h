#pragma once
#include <string>
#include <string_view>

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

}  // namespace velmor
