/*
 * Gives a file descriptor a single owner, which closes it on destruction or when another replaces
 * it.
 */
#pragma once
#include <unistd.h>

#include <utility>

namespace velmor {

/// A file descriptor that closes itself; -1 holds none.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  ~OwnedFd() { reset(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    // release() empties the source first, so a move onto itself keeps the descriptor open.
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

}  // namespace velmor
