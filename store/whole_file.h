#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

#include "store/store.h"

namespace velmor {

/// A file that cannot be made, written or given its name; the message is one German line
/// naming the file and the reason, `error` the errno behind it, for a caller with room
/// for a few words only.
struct FileFault : StoreError {
  FileFault(const std::string& message, int error) : StoreError(message), error(error) {}
  int error;
};

/// A file written whole under a temporary name in the directory of its path, and given
/// the path as its name only once it is complete and on the disk: an interrupted writer
/// never leaves half a file under the name, and a file already there stays as it was
/// until the new one has taken its place. A temporary never placed goes with the object.
class WholeFile {
 public:
  /// What a file that has the name already makes of the new one: it takes that file's
  /// place, or is refused, or takes the first free name of path-2, path-3 … instead.
  enum class Existing { Replace, Refuse, NextFree };
  /// Makes the temporary (mkstemp beside path); FileFault when it cannot, or when a file
  /// has the name already and `existing` refuses to take its place.
  WholeFile(std::string path, Existing existing);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  /// The file's name; with NextFree, once placed, the name it took.
  const std::string& path() const { return path_; }
  const std::string& temporary() const { return temporary_; }
  /// The temporary, open for writing, for a writer of its own (another program's output).
  int fd() const { return fd_; }

  void write(std::string_view bytes);
  /// The bytes of the open file, read from its start without moving its offset: a copy
  /// made through a descriptor kept open, for closing another one of a file would drop
  /// the POSIX locks SQLite holds on it.
  void copy_from(int fd, const std::string& name);

  /// Puts the file on the disk with the permissions given, then under its name: Replace
  /// takes the place of a file of that name, Refuse leaves such a file as it is and throws,
  /// NextFree leaves it as it is and takes the next free name.
  void place(mode_t mode);

  /// The permissions of a file made new: 0666 less the umask.
  static mode_t new_file_mode();

 private:
  [[noreturn]] void fail(int error) const;
  [[noreturn]] void taken() const;

  std::string path_, temporary_;
  Existing existing_;
  int fd_ = -1;
  bool placed_ = false;
};

}  // namespace velmor
