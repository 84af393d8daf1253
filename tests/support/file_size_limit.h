#pragma once
#include <sys/resource.h>

#include <csignal>

namespace velmor::testing {

/// A file-size limit on this process, as `ulimit -S -f` sets one: no file is written past
/// `bytes`, and a write that would be fails with EFBIG instead of ending the process, for
/// SIGXFSZ is ignored as velmor ignores it. At 4096 bytes even a journal's first page
/// does not fit, so every write of the store fails. lift() gives the room back; the
/// limit and SIGXFSZ are as before at the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes = 4096) : file_size_signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    lift();
    std::signal(SIGXFSZ, file_size_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  void lift() { ::setrlimit(RLIMIT_FSIZE, &before_); }

 private:
  rlimit before_{};
  void (*file_size_signal_)(int);
};

}  // namespace velmor::testing
