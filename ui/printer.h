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

/// A report's PDF was not written; what() is the reason, one short line in code page 437.
struct PdfFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Where each printed report also goes as a PDF file.
class PdfWriter {
 public:
  virtual ~PdfWriter() = default;
  /// Writes the report, its bytes as the printer received them, as the PDF `file_name` in
  /// the current directory, replacing one of that name; throws PdfFault. A writer that
  /// cannot make PDFs at all says so once and then writes nothing, without a fault.
  virtual void write_pdf(const std::string& file_name, std::string_view printer_bytes) = 0;
};

}  // namespace velmor
