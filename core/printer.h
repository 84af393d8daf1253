#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmor {

/// The printer's device fault: it cannot be opened or written.
struct PrinterFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Where reports go, line by line, in code page 437.
class Printer {
 public:
  virtual ~Printer() = default;
  /// Starts a report; throws PrinterFault.
  virtual void open() = 0;
  /// Writes the bytes as they stand (each report line ends in CR LF itself); throws PrinterFault.
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;
};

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
