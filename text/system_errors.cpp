#include "text/system_errors.h"

#include <cerrno>
#include <cstring>

namespace velmor {

namespace {

/// The reasons a user meets, in the program's words: for a file written, mostly.
struct ErrnoReason {
  int error;
  const char* reason;
};

constexpr ErrnoReason kErrnoReasons[] = {
    {EACCES, "keine Schreibrechte"},
    {EPERM, "keine Schreibrechte"},
    {EROFS, "das Dateisystem ist schreibgeschützt"},
    {ENOENT, "das Verzeichnis gibt es nicht"},
    {ENOSPC, "der Datenträger ist voll"},
    {EDQUOT, "das Speicherkontingent ist ausgeschöpft"},
    {EFBIG, "die Datei überschreitet die erlaubte Größe"},
    {EIO, "Ein-/Ausgabefehler des Datenträgers"},
    {EISDIR, "es ist ein Verzeichnis"},
    {ENOTDIR, "ein Teil des Namens ist kein Verzeichnis"},
    {ENOTEMPTY, "das Verzeichnis ist nicht leer"},
    {ENAMETOOLONG, "der Name ist zu lang"},
};

}  // namespace

std::string errno_reason(int error, Access access) {
  if (access == Access::Read && (error == EACCES || error == EPERM)) return "keine Leserechte";
  for (const ErrnoReason& known : kErrnoReasons)
    if (known.error == error) return known.reason;
  // A rare one keeps the system's own words, for whoever has to look it up.
  return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

}  // namespace velmor
