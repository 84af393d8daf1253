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

}  // namespace velmor
