#include "store/sqlite_vfs.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace velmor {

JournalFault journal_fault(const struct stat& journal, uid_t database_owner) {
  if (S_ISLNK(journal.st_mode)) return JournalFault::Link;
  if (!S_ISREG(journal.st_mode)) return JournalFault::NotRegular;
  if (journal.st_uid != database_owner && journal.st_uid != ::geteuid())
    return JournalFault::OtherOwner;
  return JournalFault::None;
}

namespace {

sqlite3_vfs* unix_layer(sqlite3_vfs* layer) {
  return static_cast<sqlite3_vfs*>(layer->pAppData);
}

/// True when the journal may be opened; a name that is not there yet may be, as a new file.
bool usable_journal(const char* journal, bool& absent) {
  struct stat found {};
  absent = ::lstat(journal, &found) != 0;
  if (absent) return true;
  struct stat database {};
  return ::stat(sqlite3_filename_database(journal), &database) == 0 &&
         journal_fault(found, database.st_uid) == JournalFault::None;
}

int open_file(sqlite3_vfs* layer, sqlite3_filename name, sqlite3_file* file, int flags,
              int* out_flags) {
  sqlite3_vfs* below = unix_layer(layer);
  const bool journal = name != nullptr && (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
  bool absent = false;
  if (journal && !usable_journal(name, absent)) {
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  // Made with O_EXCL: a file that another user puts there in the meantime is not used.
  const bool made = journal && absent && (flags & SQLITE_OPEN_CREATE) != 0;
  int opened = 0;
  const int rc =
      below->xOpen(below, name, file, made ? flags | SQLITE_OPEN_EXCLUSIVE : flags, &opened);
  // SQLite's layer falls back to reading a file it cannot write, as the one planted would be.
  if (rc == SQLITE_OK && made && (opened & SQLITE_OPEN_READONLY) != 0) {
    file->pMethods->xClose(file);
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  if (out_flags != nullptr) *out_flags = opened;
  return rc;
}

/// The name as it stands, a link at its end followed as SQLite's own layer follows it,
/// so that the journal lies beside the file the link leads to; a name in full below the
/// working directory made relative to it. It must fit SQLite's own layer, which copies a
/// journal's name into a buffer of its limit.
int name_as_given(const char* path, int limit, char* out) {
  static constexpr int kMostLinks = 100;  // as SQLite's own layer
  std::string name = path;
  bool linked = false;
  for (int links = 0;; ++links) {
    struct stat found {};
    if (::lstat(name.c_str(), &found) != 0 || !S_ISLNK(found.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (links == kMostLinks || length <= 0 || length == PATH_MAX) return SQLITE_CANTOPEN;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = name.rfind('/');
    name = target.starts_with('/') || slash == std::string::npos
               ? target
               : name.substr(0, slash + 1) + target;
    linked = true;
  }
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string() + '/';
  if (!error && name.size() > here.size() && name.starts_with(here)) name.erase(0, here.size());
  if (name.size() > static_cast<std::size_t>(limit)) return SQLITE_CANTOPEN_FULLPATH;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return linked ? SQLITE_OK_SYMLINK : SQLITE_OK;
}

int full_pathname(sqlite3_vfs* layer, const char* path, int size, char* out) {
  sqlite3_vfs* below = unix_layer(layer);
  const int rc = below->xFullPathname(below, path, size, out);
  if (rc == SQLITE_OK || rc == SQLITE_OK_SYMLINK) return rc;
  return name_as_given(path, size - 1, out);
}

sqlite3_vfs make_layer(sqlite3_vfs* below) {
  sqlite3_vfs layer{};
  layer.iVersion = 2;
  layer.szOsFile = below->szOsFile;  // the files are SQLite's own
  layer.mxPathname = below->mxPathname;
  layer.zName = "velmor";
  layer.pAppData = below;
  layer.xOpen = open_file;
  layer.xDelete = [](sqlite3_vfs* l, const char* name, int sync) {
    return unix_layer(l)->xDelete(unix_layer(l), name, sync);
  };
  layer.xAccess = [](sqlite3_vfs* l, const char* name, int what, int* result) {
    return unix_layer(l)->xAccess(unix_layer(l), name, what, result);
  };
  layer.xFullPathname = full_pathname;
  layer.xDlOpen = [](sqlite3_vfs* l, const char* name) {
    return unix_layer(l)->xDlOpen(unix_layer(l), name);
  };
  layer.xDlError = [](sqlite3_vfs* l, int size, char* message) {
    unix_layer(l)->xDlError(unix_layer(l), size, message);
  };
  layer.xDlSym = [](sqlite3_vfs* l, void* handle, const char* symbol) {
    return unix_layer(l)->xDlSym(unix_layer(l), handle, symbol);
  };
  layer.xDlClose = [](sqlite3_vfs* l, void* handle) {
    unix_layer(l)->xDlClose(unix_layer(l), handle);
  };
  layer.xRandomness = [](sqlite3_vfs* l, int size, char* out) {
    return unix_layer(l)->xRandomness(unix_layer(l), size, out);
  };
  layer.xSleep = [](sqlite3_vfs* l, int microseconds) {
    return unix_layer(l)->xSleep(unix_layer(l), microseconds);
  };
  layer.xCurrentTime = [](sqlite3_vfs* l, double* now) {
    return unix_layer(l)->xCurrentTime(unix_layer(l), now);
  };
  layer.xGetLastError = [](sqlite3_vfs* l, int size, char* message) {
    return unix_layer(l)->xGetLastError(unix_layer(l), size, message);
  };
  layer.xCurrentTimeInt64 = [](sqlite3_vfs* l, sqlite3_int64* now) {
    return unix_layer(l)->xCurrentTimeInt64(unix_layer(l), now);
  };
  return layer;
}

}  // namespace

sqlite3_vfs* file_layer() {
  static sqlite3_vfs* const layer = []() -> sqlite3_vfs* {
    sqlite3_vfs* below = sqlite3_vfs_find("unix");
    if (below == nullptr) return nullptr;
    static sqlite3_vfs made = make_layer(below);
    return sqlite3_vfs_register(&made, 0) == SQLITE_OK ? &made : nullptr;
  }();
  return layer;
}

}  // namespace velmor
