#include "reports/file_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "text/system_errors.h"

namespace velmor {

namespace {

// Appending, created when missing, never blocking (a FIFO without a reader refuses at
// once instead of waiting for one), and never through a link: links are taken apart
// by open_printer.
constexpr int kPrinterFlags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

PrinterFault fault(const std::string& path, const char* why) {
  return PrinterFault(path + ": " + why);
}

PrinterFault fault(const std::string& path) {
  return fault(path, errno_reason(errno).c_str());
}

/// The directory a path names its file in, held open, and the file's name in it.
struct Place {
  OwnedFd dir;
  std::string name;
};

Place place_of(int from_dir, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return {OwnedFd(::openat(from_dir, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), name};
}

bool owned_by_user_or_root(const struct stat& st) {
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

std::string link_target(int link, const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
  if (n < 0) throw fault(path);
  target.resize(static_cast<std::size_t>(n));
  return target;
}

// VELMOR.PRN is opened without following a link. When it is one, the link itself is
// held open (O_PATH), its owner is checked and its target read on that very link, and
// the target is opened from the link's directory as the system would resolve it: the
// link checked is the link followed, whatever is renamed in between. Only a link of
// the user's or root's is followed; one planted by another user who may write the
// directory must not turn a print into an append to a file of the user's.
OwnedFd open_printer(const std::string& path) {
  const Place place = place_of(AT_FDCWD, path);
  if (!place.dir) throw fault(path);
  OwnedFd file(::openat(place.dir.get(), place.name.c_str(), kPrinterFlags, 0666));
  if (file) return file;
  if (errno != ELOOP) throw fault(path);
  const OwnedFd link(
      ::openat(place.dir.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!link || ::fstat(link.get(), &st) != 0) throw fault(path);
  if (!S_ISLNK(st.st_mode)) throw fault(path, "changed while it was opened");
  if (!owned_by_user_or_root(st)) throw fault(path, "a link of another user");
  const Place target = place_of(place.dir.get(), link_target(link.get(), path));
  if (!target.dir) throw fault(path);
  // The user's link may lead on through links of the user's choosing (a printer's name).
  file.reset(::openat(target.dir.get(), target.name.c_str(), kPrinterFlags & ~O_NOFOLLOW, 0666));
  if (!file) throw fault(path);
  return file;
}

}  // namespace

FilePrinter::FilePrinter(std::string path, std::chrono::milliseconds patience)
    : path_(std::move(path)), patience_(patience) {}

void FilePrinter::open() {
  file_ = open_printer(path_);
}

void FilePrinter::write(std::string_view bytes) {
  if (!file_) throw fault(path_, "not open");
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_writable();
    } else if (n == 0 || errno != EINTR) {
      throw fault(path_);
    }
  }
}

// A printer that is busy (a full pipe, a device) is given `patience` to take the next
// bytes; the wait starts again whenever it took some. A printer that went away wakes
// the wait at once, and the write after it says why.
void FilePrinter::wait_until_writable() const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience_;
  pollfd ready{file_.get(), POLLOUT, 0};
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw fault(path_, "takes nothing (time-out)");
    const int n = ::poll(&ready, 1, static_cast<int>(left));
    if (n > 0) return;
    if (n < 0 && errno != EINTR) throw fault(path_);
  }
}

void FilePrinter::close() {
  // Every byte went to the file as it was written: what closing could still report
  // concerns nothing printed.
  file_.reset();
}

}  // namespace velmor
