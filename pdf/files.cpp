#include "pdf/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "files/output_files.h"
#include "files/temporaries.h"
#include "pdf/pdf_document.h"
#include "text/system_errors.h"

namespace velmor {

namespace {

std::string quoted(const std::string& word) {
  return "„" + word + "“";
}

/// Why a file could not be used, in the words of the program's other messages.
std::string reason(int error) {
  switch (error) {
    case ENOENT:
      return "es existiert nicht";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EISDIR:
      return "es ist ein Verzeichnis";
    case ENOSPC:
      return "kein Platz mehr";
    default:
      return errno_reason(error);
  }
}

/// A descriptor closed on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same number twice, the second time perhaps a file opened since.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  /// Closes it now, for a close can fail where the last write is only accepted.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

bool write_all(int fd, const std::string& bytes) {
  // write may take only a part: after 4 of 10 bytes, the next call starts at offset 4 with 6 left.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// The file the input is read from; standard input where it is a file.
std::optional<FileIdentity> input_identity(const std::string& input) {
  if (!input.empty() && input != "-") return identity_of(input);
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, {}};
}

/// Refuses an output that is the input, however it is spelt, or a file there that is no
/// regular file; the file stays as it is.
void judge_output(const std::string& file, const std::string& input) {
  const std::optional<FileIdentity> named = identity_of(file);
  if (named && named == input_identity(input))
    throw ConversionFault(quoted(file) +
                          " kann nicht geschrieben werden: das ist die Eingabe; nichts wurde "
                          "geändert");
  if (const std::optional<Unreplaceable> standing = unreplaceable(file))
    throw ConversionFault(quoted(file) + " kann nicht geschrieben werden: " + standing->why);
}

/// The permissions of the file replaced, which hands on its owner too where it may; those
/// of a new file where there is none.
mode_t mode_taken_over(int fd, const std::string& file) {
  struct stat replaced {};
  if (::lstat(file.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode)) return new_file_mode();
  return take_over(fd, replaced);
}

}  // namespace

std::string read_input(const std::string& file) {
  const bool standard_input = file.empty() || file == "-";
  // The -1 keeps the destructor from closing standard input.
  const Descriptor opened(standard_input ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = standard_input ? STDIN_FILENO : opened.get();
  const std::string name = standard_input ? "die Standardeingabe" : quoted(file);
  if (fd < 0) throw ConversionFault(name + " kann nicht gelesen werden: " + reason(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ConversionFault(name + " kann nicht gelesen werden: " + reason(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void write_output(const std::string& pdf, const std::string& file, const std::string& input) {
  if (file.empty()) {
    if (!write_all(STDOUT_FILENO, pdf)) throw ConversionFault("Schreibfehler: " + reason(errno));
    return;
  }
  judge_output(file, input);
  // Hidden beside the file, as velmor's own temporaries are, and gone with the program
  // when a signal ends it.
  std::string temporary = (std::filesystem::path(directory_of(file)) / ".").string();
  temporary += std::filesystem::path(file).filename().string();
  temporary += ".XXXXXX";
  int slot = -1;
  Descriptor fd([&] {
    const EndingSignalsHeld held;
    const int made = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (made >= 0) slot = enter_temporary(temporary);
    return made;
  }());
  if (fd.get() < 0)
    throw ConversionFault(quoted(file) + " kann nicht geschrieben werden: " + reason(errno));
  const bool written = ::fchmod(fd.get(), mode_taken_over(fd.get(), file)) == 0 &&
                       write_all(fd.get(), pdf) && ::fsync(fd.get()) == 0 && fd.close();
  const int error = errno;
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int fault = written ? errno : error;
    ::unlink(temporary.c_str());
    leave_temporary(slot);
    throw ConversionFault(quoted(file) + " kann nicht geschrieben werden: " + reason(fault));
  }
  leave_temporary(slot);
  if (!sync_directory(directory_of(file)))
    throw ConversionFault(quoted(file) + " kann nicht geschrieben werden: " + reason(errno));
}

}  // namespace velmor
