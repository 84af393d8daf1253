#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/output_files.h"
#include "files/temporaries.h"
#include "store/store.h"

namespace velmor {

/// A file that cannot be made, written or given its name; the message is one German line
/// naming the file and the reason, `error` the errno behind it, for a caller with room
/// for a few words only.
struct FileFault : StoreError {
  FileFault(const std::string& message, int error) : StoreError(message), error(error) {}
  int error;
};

/// A file a name given for an output must never lead to, and what it is, for the line
/// that refuses the name ("das Journal der Datenbank").
struct GuardedFile {
  std::string path, what;
};

/// The database at path and the files SQLite keeps beside it (its journal, WAL and shared
/// memory), under the names SQLite gives them.
std::vector<GuardedFile> database_files(const std::string& path);

/// A file written whole under a temporary name in the directory of its path, and given
/// the path as its name only once it is complete and on the disk: an interrupted writer
/// never leaves half a file under the name, and a file already there stays as it was
/// until the new one has taken its place. A temporary never placed goes with the object,
/// or with the program when a signal ends it (remove_temporaries_on_signals).
class WholeFile {
 public:
  /// What a file that has the name already makes of the new one: it takes that file's
  /// place, with its permissions and, where the program may give them, its owner and
  /// group; or is refused; or takes the first free name of path-2, path-3 … instead.
  enum class Existing { Replace, Refuse, NextFree };
  /// Makes the temporary (mkstemp beside path); FileFault when it cannot, or when a file
  /// has the name already and `existing` refuses to take its place.
  WholeFile(std::string path, Existing existing);
  /// The same for a name the user gave for an output. It is refused, when the temporary
  /// is made and again before it takes the name, where it is one of the `guarded` files,
  /// however it is spelt (the files compared; for a name no file has yet, the directory and
  /// the name), and with Replace where a file there is not a regular file: a device, a
  /// FIFO, a directory, a symbolic link to anything or to nothing.
  WholeFile(std::string path, Existing existing, std::vector<GuardedFile> guarded);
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
  /// (new_file_mode() gives the permissions of a file made new.)
  void place(mode_t mode);

 private:
  void make_temporary();
  void judge_name() const;
  [[noreturn]] void fail(int error) const;
  [[noreturn]] void taken() const;

  std::string path_, temporary_;
  Existing existing_;
  bool output_ = false;  ///< a name the user gave, judged by judge_name
  std::vector<GuardedFile> guarded_;
  int fd_ = -1;
  int registered_ = -1;  ///< its place among the temporaries a signal removes
  bool placed_ = false;
};

}  // namespace velmor
