// F8: a window about the program, dismissed with its "OK" button or a key.
#include <array>
#include <string_view>

#include "masterdata/masks.h"
#include "text/cp437.h"
#include "ui/palette.h"

namespace velmor {
namespace {

struct InfoLine {
  int row;
  std::string_view text;
};

constexpr std::array<InfoLine, 5> kLines{{
    {1, "P r o g r a m m - E n t w i c k l u n g"},
    {3, "velmor  Reisekosten-Abrechnung"},
    {4, "Reisetage, Tagegeld und Kilometergeld"},
    {6, "Daten: VELMOR.DAT im aktuellen Verzeichnis"},
    {7, "Druck: VELMOR.PRN im aktuellen Verzeichnis"},
}};

}  // namespace

void info_window(App& app) {
  Windows& win = app.win;
  win.win_open(4, {.row1 = 6,
                   .col1 = 16,
                   .row2 = 18,
                   .col2 = 62,
                   .highlight = palette::kPlainHighlight,
                   .modal = false});
  for (const InfoLine& line : kLines) {
    win.win_locate(line.row, 2);
    win.win_print(4, cp(line.text));
  }
  app.con.mouse_limit(6, 20, 18, 58);
  // The box's lower edge lies on the window's frame and interrupts it.
  win.win_box(12, 19, 14, 28);
  win.button_add(3, 2, "OK", 13, 21, 0, 0, 1);
  win.win_event_loop(0, 0);
  win.win_close(4);
}

}  // namespace velmor
