/*
 * Examines output paths with POSIX calls and works out the permission bits for the file written
 * there. Those bits are only returned, so applying them is left to the caller, and no state is
 * kept between calls.
 */
#include "files/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace velmor {

std::string directory_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

bool sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // close may overwrite errno, so fsync's value is kept across it for the caller.
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return FileIdentity{st.st_dev, st.st_ino, {}};
  // Only ENOENT falls back to the directory. With no file x yet, "x" and "./x" both give the
  // current directory's device and inode plus "x", so they compare equal.
  if (errno != ENOENT || ::stat(directory_of(path).c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, std::filesystem::path(path).filename().string()};
}

namespace {

/// What a file of that type is, in German.
const char* kind_of(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "ein Verzeichnis";
    case S_IFLNK:
      return "eine symbolische Verknüpfung";
    case S_IFCHR:
    case S_IFBLK:
      return "ein Gerät";
    case S_IFIFO:
      return "eine FIFO";
    case S_IFSOCK:
      return "ein Socket";
    default:
      return "keine normale Datei";
  }
}

}  // namespace

std::optional<Unreplaceable> unreplaceable(const std::string& path) {
  struct stat st {};
  // A failed lstat, whatever its errno, also yields nothing, so an empty result does not prove the
  // path is free.
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  return Unreplaceable{
      std::string("es ist ") + kind_of(st.st_mode) + "; ersetzt wird nur eine normale Datei",
      S_ISDIR(st.st_mode) ? EISDIR : EEXIST};
}

mode_t take_over(int fd, const struct stat& replaced) {
  const uid_t user = ::geteuid();
  if (user == 0 || user == replaced.st_uid) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
      // Refused: the file is the program's user's and group's, as any file it makes.
    }
  }
  // The mask drops the file type bits: 0100644 becomes 0644.
  return replaced.st_mode & 07777;
}

mode_t new_file_mode() {
  // The umask can be read only by setting it, hence the brief zero; 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace velmor
