#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "ui/printer.h"

namespace velmor {

class WholeFile;

/// Makes each report's PDF with the converter program velmor-pdf, which the program does
/// not link: the report's bytes go to the converter's standard input, its standard output
/// is a temporary file beside the PDF, renamed to the PDF's name once the converter has
/// succeeded. The converter is given `patience` in all; past it, it is ended and its file
/// removed. Nothing of it outlives the call: no process, no file under a half name.
class ConverterPdfWriter : public PdfWriter {
 public:
  /// `converter` is the program to run; empty, velmor-pdf is looked for at the first PDF,
  /// beside this program's own executable, then on PATH.
  explicit ConverterPdfWriter(std::string converter = {},
                              std::chrono::milliseconds patience = std::chrono::seconds(5));
  void write_pdf(const std::string& file_name, std::string_view printer_bytes) override;

 private:
  using Clock = std::chrono::steady_clock;
  /// The converter run on the bytes, its output into the file; throws PdfFault.
  void convert(const WholeFile& pdf, std::string_view printer_bytes,
               Clock::time_point deadline) const;

  std::string converter_;  ///< empty until it is looked for
  std::chrono::milliseconds patience_;
  bool missing_ = false;  ///< said once; no PDF is tried again
};

}  // namespace velmor
