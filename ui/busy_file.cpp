#include "ui/busy_file.h"

namespace velmor {

bool ask_to_try_again(Windows& win) {
  // Enter takes the first button; Esc, like the second, gives the operation up.
  constexpr std::string_view kBusy =
      "|VELMOR.DAT wird gerade von einem anderen Programm benutzt.|"
      "Enter = nochmal versuchen   Esc = abbrechen";
  return win.alert_box(4, kBusy, 8, 10, 12, 70, "Nochmal", "Abbrechen", "") == 1;
}

}  // namespace velmor
