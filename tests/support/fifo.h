#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace velmor::testing {

/// Makes a FIFO at path and opens its reading end for the test (a child started later
/// does not inherit it); -1 when either fails. With `full`, the pipe is filled until
/// it takes no more: a printer that is there and takes nothing.
inline int fifo_with_reader(const std::string& path, bool full) {
  if (::mkfifo(path.c_str(), 0600) != 0) return -1;
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0 || !full) return reader;
  const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  const std::string block(4096, 'x');
  bool filled = false;
  if (writer >= 0) {
    while (::write(writer, block.data(), block.size()) > 0) {
    }
    filled = errno == EAGAIN;
    ::close(writer);
  }
  if (filled) return reader;
  ::close(reader);
  return -1;
}

}  // namespace velmor::testing
