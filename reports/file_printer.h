#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "core/printer.h"

namespace velmor {

/// The program's printer: appends every report to a file (VELMOR.PRN in the current
/// directory), byte for byte what a line printer would receive. Each write is flushed,
/// so a report that fails part-way leaves the lines before the failure in the file.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path = "VELMOR.PRN");
  void open() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::string path_;
  std::unique_ptr<std::FILE, CloseFile> file_;
};

}  // namespace velmor
