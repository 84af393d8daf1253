#pragma once
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/scripted_terminal.h"
#include "support/test_app.h"
#include "trips/main_screen.h"
#include "ui/mask_context.h"

namespace velmor::testing {

/// Another program's connection to VELMOR.DAT, as the sqlite3 shell or a backup would
/// have: it holds whatever lock its open transaction has taken until end().
struct OtherClient {
  sqlite3* db = nullptr;
  explicit OtherClient(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~OtherClient() { sqlite3_close(db); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool exec(const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  /// `BEGIN IMMEDIATE` and a write, as in the shell: the file can be read, not written.
  void hold_write_lock() {
    exec("BEGIN IMMEDIATE");
    exec("INSERT INTO AGTable (AGTITEL) VALUES ('other')");
  }
  /// `BEGIN EXCLUSIVE`: the file can be neither read nor written.
  void hold_exclusive_lock() { exec("BEGIN EXCLUSIVE"); }
  /// A reader in the middle of its transaction: a write can be made, not committed.
  void hold_read_lock() {
    exec("BEGIN");
    exec("SELECT count(*) FROM ReiseTable");
  }
  /// Ends the transaction; what it wrote is undone.
  void end() { exec("ROLLBACK"); }
  /// The first column of every row of a query, as text.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {"error"};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      out.emplace_back(text != nullptr ? text : "NULL");
    }
    sqlite3_finalize(stmt);
    return out;
  }
};

/// The scripted backend that also lets another program act at a pause of the script:
/// at_pause[i] runs when the i-th pause (from 0) has kept its screen.
struct PausingTerminal : ScriptedTerminal {
  std::map<std::size_t, std::function<void()>> at_pause;
  void render(const ScreenModel& model) override {
    const std::size_t pause = shown_at_pause.size();
    ScriptedTerminal::render(model);
    if (shown_at_pause.size() == pause) return;
    if (auto it = at_pause.find(pause); it != at_pause.end()) it->second();
  }
};

/// What the program asks while another program keeps the file locked, and what a mask
/// that only reads says when the user gives up.
inline constexpr std::string_view kQuestion =
    "VELMOR.DAT wird gerade von einem anderen Programm benutzt.";
inline constexpr std::string_view kNotRead = "VELMOR.DAT konnte nicht gelesen werden: gesperrt";

/// TestApp with that backend, another client of its file, and a short busy wait so
/// that a lock costs the test little time; `run` runs the main screen with `actions`
/// until the script is used up.
struct BusyApp : BasicTestApp<PausingTerminal> {
  OtherClient other{dir.file("VELMOR.DAT")};
  MainActions actions;

  BusyApp() { db->set_busy_wait(std::chrono::milliseconds(20)); }
  const ScreenModel& kept(std::size_t i) const { return term.shown_at_pause.at(i); }
  void run() {
    try {
      run_main_screen(app, actions);
    } catch (const ScriptExhausted&) {
    }
  }
};

}  // namespace velmor::testing
