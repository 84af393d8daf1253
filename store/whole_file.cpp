#include "store/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "files/output_files.h"
#include "files/temporaries.h"
#include "store/file_checks.h"

namespace velmor {

namespace {

/// Gives the temporary the name unless a file has it: atomically where the file system
/// can (renameat2), else by a second link, which fails alike on a name that is taken.
int rename_unless_taken(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors lead to the link; EEXIST goes straight back to place, which reports the
  // name as taken.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::vector<GuardedFile> database_files(const std::string& path) {
  const DatabasePaths paths(path);
  return {
      {paths.given, "die Datenbank, mit der velmor arbeitet"},
      {paths.beside("-journal"), "das Journal der Datenbank"},
      {paths.beside("-wal"), "die WAL-Datei der Datenbank"},
      {paths.beside("-shm"), "der gemeinsame Speicher der WAL-Datei der Datenbank"},
  };
}

WholeFile::WholeFile(std::string path, Existing existing)
    : path_(std::move(path)), existing_(existing) {
  make_temporary();
}

WholeFile::WholeFile(std::string path, Existing existing, std::vector<GuardedFile> guarded)
    : path_(std::move(path)), existing_(existing), output_(true), guarded_(std::move(guarded)) {
  judge_name();
  make_temporary();
}

void WholeFile::make_temporary() {
  struct stat st {};
  if (existing_ == Existing::Refuse && ::lstat(path_.c_str(), &st) == 0) taken();
  const std::filesystem::path name = std::filesystem::path(path_).filename();
  // The dot appended to, not put before a temporary: GCC 12 warns wrongly on that
  // (-Wrestrict, its bug 105329).
  std::string hidden(1, '.');
  hidden += name.string();
  std::string pattern = (std::filesystem::path(directory_of(path_)) / hidden).string();
  pattern += ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const EndingSignalsHeld held;
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) fail(errno);
  temporary_ = buffer.data();
  registered_ = enter_temporary(temporary_);
}

WholeFile::~WholeFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  leave_temporary(registered_);
}

void WholeFile::judge_name() const {
  const std::optional<FileIdentity> named = identity_of(path_);
  for (const GuardedFile& guarded : guarded_)
    if (named && identity_of(guarded.path) == named)
      throw FileFault(path_ + " kann nicht geschrieben werden: das ist " + guarded.path + ", " +
                          guarded.what + "; nichts wurde geändert",
                      EEXIST);
  if (existing_ != Existing::Replace) return;
  if (const std::optional<Unreplaceable> standing = unreplaceable(path_))
    throw FileFault(path_ + " kann nicht geschrieben werden: " + standing->why, standing->error);
}

void WholeFile::fail(int error) const {
  throw FileFault(path_ + " kann nicht geschrieben werden: " + errno_reason(error), error);
}

void WholeFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno; it is reported as a full disk, since retrying could loop
    // forever.
    if (written <= 0) fail(written < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void WholeFile::copy_from(int fd, const std::string& name) {
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      throw FileFault(name + " kann nicht gelesen werden: " + errno_reason(errno, Access::Read),
                      errno);
    if (got == 0) return;
    write({buffer, static_cast<std::size_t>(got)});
    at += got;
  }
}

void WholeFile::taken() const {
  throw FileFault(path_ + " gibt es schon; die Datei bleibt, wie sie ist", EEXIST);
}

void WholeFile::place(mode_t mode) {
  // The name is judged again at the last moment: the file there may have changed while the
  // temporary was written.
  if (output_) judge_name();
  struct stat replaced {};
  if (existing_ == Existing::Replace && ::lstat(path_.c_str(), &replaced) == 0 &&
      S_ISREG(replaced.st_mode))
    mode = take_over(fd_, replaced);
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) fail(errno);
  if (existing_ == Existing::Replace) {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) fail(errno);
  } else {
    // Each name is tried by the rename itself, so that two writers at once never take
    // the same one. A directory holds few files of one name; the bound only keeps a
    // file system that answers EEXIST to everything from holding the program.
    const std::string base = path_;
    int error = rename_unless_taken(temporary_, path_);
    for (int number = 2; error == EEXIST && existing_ == Existing::NextFree && number < 10000;
         ++number) {
      path_ = base + '-' + std::to_string(number);
      error = rename_unless_taken(temporary_, path_);
    }
    if (error != 0) path_ = base;
    if (error == EEXIST) taken();
    if (error != 0) fail(error);
  }
  placed_ = true;
  leave_temporary(std::exchange(registered_, -1));
  if (!sync_directory(directory_of(path_))) fail(errno);
}

}  // namespace velmor
