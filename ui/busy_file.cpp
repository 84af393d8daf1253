#include "ui/busy_file.h"

#include <string>

#include "text/cp437.h"

namespace velmor {

bool ask_to_try_again(Windows& win, const Holdup& holdup) {
  // Enter takes the first button; Esc, like the second, gives the operation up.
  const std::string what = holdup.kind == Holdup::Kind::Busy
                               ? "VELMOR.DAT wird gerade von einem anderen Programm benutzt."
                               : cp("Speicherfehler: " + holdup.reason);
  return win.alert_box(4, '|' + what + "|Enter = nochmal versuchen   Esc = abbrechen", 8, 10, 12,
                       70, "Nochmal", "Abbrechen", "") == 1;
}

}  // namespace velmor
