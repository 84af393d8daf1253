// The yardstick for the whole-process benchmarks: the least a curses program does that
// shows a framed screen and takes typed keys. velmor is measured against it.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  ESCDELAY = 25;
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  box(stdscr, 0, 0);
  mvaddstr(1, 2, "bereit");
  move(5, 17);
  refresh();
  for (;;) {
    wint_t key = 0;
    int kind = get_wch(&key);
    if (kind == ERR) continue;
    if (kind == OK && key == 27) break;
    int row = 0, col = 0;
    getyx(stdscr, row, col);
    if (kind == OK && (key == '\r' || key == '\n')) {
      move(row + 1 < LINES - 1 ? row + 1 : 5, 17);
    } else if (kind == OK) {
      wchar_t text[2] = {static_cast<wchar_t>(key), 0};
      addwstr(text);
    }
    refresh();
  }
  endwin();
  return 0;
}
