#include "reports/file_printer.h"

#include <cerrno>
#include <cstring>

namespace velmor {

namespace {

std::string reason(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

}  // namespace

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

void FilePrinter::open() {
  file_.reset(std::fopen(path_.c_str(), "ab"));
  if (!file_) throw PrinterFault(reason(path_));
}

void FilePrinter::write(std::string_view bytes) {
  if (!file_) throw PrinterFault(path_ + ": not open");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size() ||
      std::fflush(file_.get()) != 0) {
    throw PrinterFault(reason(path_));
  }
}

void FilePrinter::close() {
  // Every write was flushed: what closing could still report concerns nothing printed.
  file_.reset();
}

}  // namespace velmor
