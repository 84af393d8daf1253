#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace velmor {

// What the programs ask of a file they are about to write: which file a name leads to, what
// kind of file stands there, and what a replaced file hands on to the new one. Shared by
// velmor's outputs and velmor-pdf's, which judge their names by one rule.

/// The directory a path names its file in; "." for a bare name.
std::string directory_of(const std::string& path);

/// Puts the directory's names on the disk: a renamed file is durable only once its
/// directory is. False with errno set when it cannot.
bool sync_directory(const std::string& directory);

/// A file told from any other: by its device and inode where it exists (a link is the file
/// it leads to), by its directory's and its name where it does not yet.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  std::string name;  ///< empty for a file that exists
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The file a path leads to; nothing when neither it nor its directory can be looked at.
std::optional<FileIdentity> identity_of(const std::string& path);

/// A file standing where a new one is to take its place that is no regular file: why it
/// stays, in German ("es ist ein Gerät; ersetzt wird nur eine normale Datei"), and the
/// errno a refusal carries.
struct Unreplaceable {
  std::string why;
  int error;
};
/// What stands at path, a link not followed, when it is a device, a FIFO, a directory, a
/// symbolic link to anything or to nothing; nothing where there is no file or a regular one.
std::optional<Unreplaceable> unreplaceable(const std::string& path);

/// The permissions of the file replaced, for the file open at fd that takes its place, and
/// its owner and group given to it where the program may: as root, or as its owner for the
/// group (which the system then allows only for a group the user is in). Given before the
/// permissions are set, for a change of owner clears the set-user-ID and set-group-ID bits.
mode_t take_over(int fd, const struct stat& replaced);

/// The permissions of a file made new: 0666 less the umask.
mode_t new_file_mode();

}  // namespace velmor
