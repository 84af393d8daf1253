#include "app/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/copy_names.h"
#include "app/standard_error.h"
#include "terminal/ncurses_terminal.h"
#include "text/cp437.h"
#include "ui/busy_file.h"
#include "ui/palette.h"

namespace velmor {

namespace {

/// The file in the current directory, by its full path where the directory has one still.
std::string full_path(const char* name) {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? name : (directory / name).string();
}

/// Why VELMOR.DAT could not be used: the fault lines, and whether it is damaged (or no
/// SQLite database at all), so that a copy of it may have to be taken back.
struct Refusal {
  std::vector<std::string> why;
  bool damaged = false;
};

/// The refusal's lines on standard error; a damaged file's with the copy to take back.
void say_refusal(const Refusal& refusal, const std::string& directory) {
  for (const std::string& line : refusal.why) say("", line);
  if (refusal.damaged) say_hint(restore_hint_here(directory));
}

/// VELMOR.DAT opened, or why not.
struct Opening {
  std::unique_ptr<Store> store;
  Refusal refusal;
  bool busy = false;  ///< another program holds the file just now
};

Opening open_store() {
  Opening opening;
  try {
    opening.store = Store::open_database(kDatabaseFile);
  } catch (const StoreUnavailable& e) {
    const std::string message = "Isam ist nicht geladen";
    opening.refusal.why.push_back(message);
    if (e.what() != message && *e.what() != '\0') opening.refusal.why.push_back(e.what());
  } catch (const DatabaseDamaged& e) {
    opening.refusal = {{e.what()}, true};
  } catch (const DatabaseRefused& e) {
    opening.refusal.why.push_back(e.what());  // names the file and the reason
  } catch (const StoreBusy& e) {
    opening.busy = true;
    opening.refusal.why.push_back(e.what());
  } catch (const StoreError& e) {
    opening.refusal.why.push_back(std::string("VELMOR.DAT kann nicht geöffnet werden: ") +
                                  e.what());
  }
  return opening;
}

/// How the main screen ended.
struct Ending {
  int status = 0;
  Refusal refusal;  ///< for standard error, once the terminal is restored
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
    return {kExitFault, {{"VELMOR.DAT wird gerade von einem anderen Programm benutzt"}}};
  } catch (const StoreReadFailed& e) {
    // A report or an overview could not read; it was writing nothing.
    Ending ending{kExitFault, {{std::string("Lesefehler: ") + e.what()}}};
    try {
      app.win.show_message("VELMOR.DAT konnte nicht gelesen werden");
    } catch (const TerminalClosed& closed) {
      ending.status = 128 + (closed.signal != 0 ? closed.signal : SIGHUP);
    }
    return ending;
  } catch (const StoreError& e) {
    // Whatever the mask was writing did not stay; the user learns it before the end.
    Ending ending{kExitFault, {{std::string("Speicherfehler: ") + e.what()}}};
    try {
      app.win.show_message(cp("Speicherfehler: Daten nicht gespeichert"));
    } catch (const TerminalClosed& closed) {
      ending.status = 128 + (closed.signal != 0 ? closed.signal : SIGHUP);
    }
    return ending;
  } catch (const std::exception& e) {
    return {kExitFault, {{std::string("Programmfehler: ") + e.what()}}};
  } catch (...) {
    return {kExitFault, {{"Programmfehler"}}};
  }
}

}  // namespace

int run_program(const MainActions& actions, Printer& printer, PdfWriter& pdf,
                const std::string& directory) {
  Opening opening;
  std::optional<NcursesTerminal> terminal;
  try {
    NcursesTerminal::require_terminal();
    // The database before the screen: a file that cannot be used is refused with a
    // clear line on the normal terminal, the screen untouched.
    opening = open_store();
    if (!opening.store && !opening.busy) {
      say_refusal(opening.refusal, directory);
      return kExitFault;
    }
    terminal.emplace();
  } catch (const TerminalUnavailable& e) {
    say("", e.what());
    // Without a screen nothing was typed: a file this start made goes again, removed
    // while it is still locked, so that no other velmor can have opened it meanwhile;
    // one it found empty is empty again, so that the start that uses it says so.
    if (opening.store && opening.store->created_file()) ::unlink(kDatabaseFile);
    if (opening.store && opening.store->found_empty() && ::truncate(kDatabaseFile, 0) != 0)
      say("", std::string(kDatabaseFile) + " war leer und ist jetzt eine neue, leere Datenbank");
    return kExitFault;
  }

  Console con(*terminal);
  Windows win(con);
  con.clear_screen();
  // Numbers are always formatted with decimal comma and "." thousands separator by the
  // program's own format functions; there is no setting to switch.
  win.ui_init();
  con.mouse_reset();

  Ending ending;
  try {
    // Another program holds the file just now: asked on the screen, as while running.
    while (opening.busy && ask_to_try_again(win)) opening = open_store();
    if (opening.store) {
      App app{con, win, *opening.store, printer, pdf, {}};
      ending = run_screen(app, actions);
    } else {
      ending = {kExitFault, opening.refusal};
    }
  } catch (const TerminalClosed& closed) {
    ending.status = 128 + (closed.signal != 0 ? closed.signal : SIGHUP);
  }

  con.mouse_hide();
  set_colours(con, palette::kLeftBehind);
  con.clear_screen();
  con.flush();
  terminal.reset();  // the terminal as it was, the cleared screen left on it
  say_refusal(ending.refusal, directory);
  // A user who finds no days learns where they went: a first start, the wrong directory,
  // or a file emptied behind velmor's back, for which a copy may lie beside it.
  if (opening.store && opening.store->created_file())
    say("", "neue, leere Datenbank angelegt: " + full_path(kDatabaseFile));
  if (opening.store && opening.store->found_empty()) {
    say("", std::string(kDatabaseFile) +
                " war leer (0 Bytes); neue, leere Datenbank angelegt: " + full_path(kDatabaseFile));
    if (const std::optional<std::string> hint = copy_hint_here(directory)) say_hint(*hint);
  }
  return ending.status;
}

}  // namespace velmor
