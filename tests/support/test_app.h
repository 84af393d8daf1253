#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/memory_printer.h"
#include "support/scripted_terminal.h"
#include "ui/mask_context.h"

namespace velmor::testing {

/// A fresh directory under /tmp, removed again with everything in it.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmor-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

/// The whole program state on the scripted backend and a database of its own.
/// Script input with `term`, run a mask with `app`, then read `con` and `store()`.
template <class Terminal>
struct BasicTestApp {
  TempDir dir;
  Terminal term;
  Console con{term};
  Windows win{con};
  std::unique_ptr<Store> db = Store::open_database(dir.file("VELMOR.DAT"));
  MemoryPrinter printer;
  MemoryPdfWriter pdf;
  App app{con, win, *db, printer, pdf, {}};

  BasicTestApp() {
    win.ui_init();
    con.mouse_reset();
  }
  Store& store() { return *db; }
  /// The text shown on a screen row from column col, len characters, code page 437.
  std::string text_at(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(con.char_at(row, c));
    return s;
  }
};

using TestApp = BasicTestApp<ScriptedTerminal>;

}  // namespace velmor::testing
