#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/cp437.h"
#include "core/main_screen.h"
#include "core/ncurses_terminal.h"

namespace velmor {

namespace {

constexpr int kFailure = 1;

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

/// Opens VELMOR.DAT, or says on standard error why not.
std::unique_ptr<Store> open_store() {
  try {
    return Store::open_database();
  } catch (const StoreUnavailable& e) {
    const std::string message = "Isam ist nicht geladen";
    say(message);
    if (e.what() != message && *e.what() != '\0') say(e.what());
  } catch (const DatabaseRefused& e) {
    say(e.what());  // names the file and the reason
  } catch (const StoreBusy&) {
    // Before there is a screen nobody can be asked to wait; the file stays as it was.
    say("VELMOR.DAT kann nicht geöffnet werden: ein anderes Programm schreibt gerade darin.");
  } catch (const StoreError& e) {
    say(std::string("VELMOR.DAT kann nicht geöffnet werden: ") + e.what());
  }
  return nullptr;
}

/// How the main screen ended.
struct Ending {
  int status = 0;
  std::string reason;  ///< for standard error, once the terminal is restored
};

Ending run_screen(App& app, const MainActions& actions) {
  try {
    run_main_screen(app, actions);
    return {};
  } catch (const TerminalClosed& closed) {
    return {128 + (closed.signal != 0 ? closed.signal : SIGHUP), {}};
  } catch (const StoreBusy&) {
    // Only the main screen's first reading can get here: the masks take a busy file
    // back to the main screen. Given up before there was a main screen, it ends as Esc.
    return {kFailure, "VELMOR.DAT wird gerade von einem anderen Programm benutzt"};
  } catch (const StoreReadFailed& e) {
    // A report or an overview could not read; it was writing nothing.
    Ending ending{kFailure, std::string("Lesefehler: ") + e.what()};
    try {
      app.win.show_message("VELMOR.DAT konnte nicht gelesen werden");
    } catch (const TerminalClosed& closed) {
      ending.status = 128 + (closed.signal != 0 ? closed.signal : SIGHUP);
    }
    return ending;
  } catch (const StoreError& e) {
    // Whatever the mask was writing did not stay; the user learns it before the end.
    Ending ending{kFailure, std::string("Speicherfehler: ") + e.what()};
    try {
      app.win.show_message(cp("Speicherfehler: Daten nicht gespeichert"));
    } catch (const TerminalClosed& closed) {
      ending.status = 128 + (closed.signal != 0 ? closed.signal : SIGHUP);
    }
    return ending;
  } catch (const std::exception& e) {
    return {kFailure, std::string("Programmfehler: ") + e.what()};
  } catch (...) {
    return {kFailure, "Programmfehler"};
  }
}

}  // namespace

int run_program(const MainActions& actions, Printer& printer) {
  std::unique_ptr<Store> store;
  std::optional<NcursesTerminal> terminal;
  try {
    NcursesTerminal::require_terminal();
    // The database before the screen: a file that cannot be used is refused with a
    // clear line on the normal terminal, the screen untouched.
    store = open_store();
    if (!store) return kFailure;
    terminal.emplace();
  } catch (const TerminalUnavailable& e) {
    say(e.what());
    return kFailure;
  }

  Console con(*terminal);
  Windows win(con);
  App app{con, win, *store, printer, {}};
  con.clear_screen();
  // Numbers are always formatted with decimal comma and "." thousands separator by the
  // program's own format functions; there is no setting to switch.
  win.ui_init();
  con.mouse_reset();

  Ending ending = run_screen(app, actions);

  con.mouse_hide();
  con.set_colours(7, 0);
  con.clear_screen();
  con.flush();
  terminal.reset();  // the terminal as it was, the cleared screen left on it
  if (!ending.reason.empty()) say(ending.reason);
  return ending.status;
}

}  // namespace velmor
