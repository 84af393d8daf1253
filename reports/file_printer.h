#pragma once
#include <chrono>
#include <string>
#include <utility>

#include "ui/printer.h"

namespace velmor {

/// A file descriptor that closes itself; -1 holds none.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  ~OwnedFd() { reset(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);

 private:
  int fd_;
};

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
