#pragma once
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/velmor_child.h"

namespace velmor::testing {

/// How a run of the program without a terminal ended.
struct Finished {
  int status = -1;  ///< the exit status, 128 + N after signal N
  std::string out, err;
};

/// The bytes written to a file held in memory, from its start.
inline std::string bytes_of(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

/// The real program (VELMOR_BINARY, or the binary given) run to its end in `dir` with the
/// arguments, standard input at its end; standard output into `out_file` when one is named
/// (full_device()), else kept in Finished::out. What it prints is held in memory, never in
/// a file of its own.
inline Finished run_velmor(const std::filesystem::path& dir,
                           const std::vector<std::string>& arguments,
                           const std::string& out_file = "",
                           const std::string& binary = VELMOR_BINARY) {
  VelmorChild child{dir, arguments, "", ""};
  child.binary = binary;
  child.out_fd = out_file.empty() ? ::memfd_create("velmor-out", MFD_CLOEXEC)
                                  : ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  child.err_fd = ::memfd_create("velmor-err", MFD_CLOEXEC);
  Finished finished;
  if (child.out_fd >= 0 && child.err_fd >= 0) {
    finished.status = ended(child.start());
    if (out_file.empty()) finished.out = bytes_of(child.out_fd);
    finished.err = bytes_of(child.err_fd);
  }
  if (child.out_fd >= 0) ::close(child.out_fd);
  if (child.err_fd >= 0) ::close(child.err_fd);
  return finished;
}

}  // namespace velmor::testing
