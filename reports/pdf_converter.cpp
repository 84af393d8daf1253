#include "reports/pdf_converter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "reports/owned_fd.h"
#include "store/whole_file.h"
#include "text/cp437.h"
#include "text/system_errors.h"

extern char** environ;

namespace velmor {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kConverter[] = "velmor-pdf";
// The reasons fit the print menu's message box after "PDF nicht erstellt: ".
constexpr std::size_t kReasonWidth = 34;
constexpr std::size_t kKeptErrors = 4096;  // the end of what the converter said

PdfFault fault(std::string_view utf8_reason) {
  std::string reason = utf8_to_cp437(utf8_reason);
  if (reason.size() > kReasonWidth) reason.resize(kReasonWidth);
  return PdfFault(reason);
}

PdfFault file_fault(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return fault("Verzeichnis nicht beschreibbar");
    case ENOSPC:
    case EDQUOT:
      return fault("der Datenträger ist voll");
    default:
      return fault(errno_reason(error));
  }
}

bool is_program(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

/// velmor-pdf beside this program's executable, else the first on PATH; empty when none.
std::string find_converter() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && is_program(self.parent_path() / kConverter))
    return (self.parent_path() / kConverter).string();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    const std::size_t colon = std::min(dirs.find(':'), dirs.size());
    const std::string_view dir = dirs.substr(0, colon);
    const std::filesystem::path candidate =
        std::filesystem::path(dir.empty() ? "." : std::string(dir)) / kConverter;
    if (is_program(candidate)) return candidate.string();
    dirs.remove_prefix(std::min(colon + 1, dirs.size()));
  }
  return {};
}

/// The descriptor moved above standard input, output and error, where the converter's
/// three are put, so that putting them cannot overwrite one of them.
OwnedFd above_standard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return OwnedFd(fd);
  OwnedFd moved(::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  ::close(fd);
  return moved;
}

struct Pipe {
  OwnedFd read, write;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw fault(errno_reason(errno));
  Pipe p{above_standard(fds[0]), above_standard(fds[1])};
  if (!p.read || !p.write) throw fault(errno_reason(errno));
  return p;
}

/// SIGPIPE held back while the converter is written to: a converter that stopped reading
/// is a fault its status tells, not the end of this program, whatever SIGPIPE does here.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      ::sigtimedwait(&pipe_, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, before_;
  bool was_pending_ = false;
};

/// The converter's run: its input fed, its errors read, its end waited for.
class Conversion {
 public:
  Conversion(pid_t pid, OwnedFd input, OwnedFd errors)
      : pid_(pid), input_(std::move(input)), errors_(std::move(errors)) {
    ::fcntl(input_.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(errors_.get(), F_SETFL, O_NONBLOCK);
    // Its end is one more descriptor to wait on, where the kernel has them.
    exit_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  }
  ~Conversion() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reap(0);
    }
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  /// Feeds the bytes and waits for the end, until the deadline; false when it passed.
  bool run(std::string_view bytes, Clock::time_point deadline) {
    while (pid_ > 0) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready[3];
      nfds_t n = 0;
      const auto watch = [&](const OwnedFd& fd, short events) {
        if (fd) ready[n++] = {fd.get(), events, 0};
      };
      watch(input_, POLLOUT);
      watch(errors_, POLLIN);
      watch(exit_, POLLIN);
      // Without a descriptor for its end, the end is looked for every few milliseconds.
      const int wait = exit_ ? static_cast<int>(left) : std::min<int>(static_cast<int>(left), 5);
      if (::poll(ready, n, wait) < 0 && errno != EINTR) return false;
      if (input_) feed(bytes);
      if (errors_) read_errors();
      reap(WNOHANG);
    }
    read_errors();
    return true;
  }

  int status() const { return status_; }
  const std::string& errors() const { return said_; }

 private:
  void feed(std::string_view& bytes) {
    const SigpipeHeld held;
    while (!bytes.empty()) {
      const ssize_t n = ::write(input_.get(), bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        break;  // it stopped reading; its status tells whether that was a fault
      }
    }
    input_.reset();  // the end of the report
  }

  void read_errors() {
    char buffer[1024];
    while (errors_) {
      const ssize_t n = ::read(errors_.get(), buffer, sizeof buffer);
      if (n > 0) {
        said_.append(buffer, static_cast<std::size_t>(n));
        if (said_.size() > kKeptErrors) said_.erase(0, said_.size() - kKeptErrors);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) errors_.reset();
        return;
      }
    }
  }

  void reap(int options) {
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid_, &status, options);
    } while (done < 0 && errno == EINTR);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      status_ = status;
      pid_ = -1;
    }
  }

  pid_t pid_;
  OwnedFd input_, errors_, exit_;
  int status_ = 0;
  std::string said_;
};

/// The converter's last line without its name, as the reason a PDF failed.
std::string last_line(std::string said) {
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  const std::size_t newline = said.rfind('\n');
  if (newline != std::string::npos) said.erase(0, newline + 1);
  const std::string prefix = std::string(kConverter) + ": ";
  if (said.starts_with(prefix)) said.erase(0, prefix.size());
  return said;
}

/// Spawn attributes that give the converter the default signal handling and no blocked
/// signals, whatever the program set for itself (it ignores SIGPIPE, for one).
class SpawnAttributes {
 public:
  SpawnAttributes() {
    ::posix_spawnattr_init(&attributes_);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class SpawnFiles {
 public:
  SpawnFiles(int input, int output, int errors) {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions_, errors, STDERR_FILENO);
  }
  ~SpawnFiles() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnFiles(const SpawnFiles&) = delete;
  SpawnFiles& operator=(const SpawnFiles&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ConverterPdfWriter::ConverterPdfWriter(std::string converter, std::chrono::milliseconds patience)
    : converter_(std::move(converter)), patience_(patience) {}

void ConverterPdfWriter::write_pdf(const std::string& file_name, std::string_view printer_bytes) {
  if (missing_) return;
  const Clock::time_point deadline = Clock::now() + patience_;
  if (converter_.empty()) converter_ = find_converter();
  if (converter_.empty() || !is_program(converter_)) {
    missing_ = true;
    throw fault("velmor-pdf ist nicht installiert");
  }
  if (file_name.empty() || file_name.find('/') != std::string::npos)
    throw fault("ungültiger Dateiname");

  try {
    WholeFile pdf(file_name, WholeFile::Existing::Replace);
    convert(pdf, printer_bytes, deadline);
    pdf.place(new_file_mode());
  } catch (const FileFault& e) {
    throw file_fault(e.error);
  }
}

void ConverterPdfWriter::convert(const WholeFile& pdf, std::string_view printer_bytes,
                                 Clock::time_point deadline) const {
  // Its own descriptor of the file, above where the converter's three are put.
  const OwnedFd output(::fcntl(pdf.fd(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  if (!output) throw file_fault(errno);
  Pipe input = make_pipe();
  Pipe errors = make_pipe();
  const SpawnFiles files(input.read.get(), output.get(), errors.write.get());
  const SpawnAttributes attributes;
  char* const argv[] = {const_cast<char*>(kConverter), nullptr};
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, converter_.c_str(), files.get(), attributes.get(), argv, environ);
  if (spawned != 0) throw fault(errno_reason(spawned));
  // Only the converter holds these ends now: its end closes them, and the waits see it.
  input.read.reset();
  errors.write.reset();

  Conversion conversion(pid, std::move(input.write), std::move(errors.read));
  if (!conversion.run(printer_bytes, deadline)) throw fault("velmor-pdf antwortet nicht");
  const int status = conversion.status();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string said = last_line(conversion.errors());
    throw fault(!said.empty() ? said : "velmor-pdf brach ab");
  }
  struct stat written {};
  if (::fstat(pdf.fd(), &written) != 0) throw file_fault(errno);
  if (written.st_size == 0) throw fault("velmor-pdf schrieb nichts");
}

}  // namespace velmor
