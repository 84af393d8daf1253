/*
 * Checks the German reason shown to the user for an error number from the system. The wording can
 * depend on whether the file was being read or written. Errors without a wording of their own fall
 * back to the number and the system's text.
 */
#include "text/system_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "text/cp437.h"

namespace velmor {
namespace {

TEST(SystemErrors, EachReasonAUserMeetsIsSaidInGermanAndFitsTheStorageQuestion) {
  // EACCES stands here twice because the access decides between missing write and missing read
  // permission; EIO reads the same either way.
  const struct {
    int error;
    Access access;
    const char* reason;
  } cases[] = {
      {ENOSPC, Access::Write, "der Datenträger ist voll"},
      {EDQUOT, Access::Write, "das Speicherkontingent ist ausgeschöpft"},
      {EFBIG, Access::Write, "die Datei überschreitet die erlaubte Größe"},
      {EIO, Access::Write, "Ein-/Ausgabefehler des Datenträgers"},
      {EIO, Access::Read, "Ein-/Ausgabefehler des Datenträgers"},
      {EACCES, Access::Write, "keine Schreibrechte"},
      {EPERM, Access::Write, "keine Schreibrechte"},
      {EACCES, Access::Read, "keine Leserechte"},
      {EROFS, Access::Write, "das Dateisystem ist schreibgeschützt"},
      {ENOENT, Access::Write, "das Verzeichnis gibt es nicht"},
      {ENOTEMPTY, Access::Write, "das Verzeichnis ist nicht leer"},
      {EISDIR, Access::Write, "es ist ein Verzeichnis"},
      {ENOTDIR, Access::Write, "ein Teil des Namens ist kein Verzeichnis"},
      {ENAMETOOLONG, Access::Write, "der Name ist zu lang"},
  };
  for (const auto& c : cases) {
    const std::string reason = errno_reason(c.error, c.access);
    EXPECT_EQ(reason, c.reason) << c.error;
    // "Speicherfehler: " and the reason on one line of the question's box.
    EXPECT_LE(utf8_characters(reason), 43u) << reason;
  }
}

TEST(SystemErrors, ARareOneKeepsItsNumberAndTheSystemsWords) {
  // Put together at run time, as number and wording belong to the platform.
  EXPECT_EQ(errno_reason(EXDEV),
            "Systemfehler " + std::to_string(EXDEV) + " (" + std::strerror(EXDEV) + ")");
}

}  // namespace
}  // namespace velmor
