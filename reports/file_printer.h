#pragma once
#include <chrono>
#include <string>

#include "reports/owned_fd.h"
#include "ui/printer.h"

namespace velmor {

/// The program's printer: appends every report to a file (VELMOR.PRN in the current
/// directory), byte for byte what a line printer would receive. Each write goes straight
/// to the file, so a report that fails part-way leaves the lines before the failure in it.
/// VELMOR.PRN may also be a FIFO or a device, or a link to one that the user made; it
/// never blocks the program: a printer that takes no bytes for `patience` is a fault.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path = "VELMOR.PRN",
                       std::chrono::milliseconds patience = std::chrono::seconds(5));
  void open() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  void wait_until_writable() const;

  std::string path_;
  std::chrono::milliseconds patience_;
  OwnedFd file_;
};

}  // namespace velmor
