#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "terminal/keys.h"
#include "terminal/screen_model.h"
#include "text/cp437.h"

namespace velmor::testing {

/// An expected page: the printer's bytes, code page 437 with CR LF.
inline std::string golden(const std::string& name) {
  std::ifstream in(std::string(VELMOR_SOURCE_DIR) + "/tests/reports/golden/" + name,
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// The printed lines without their CR LF.
inline std::vector<std::string> lines_of(std::string_view printed) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < printed.size();) {
    std::size_t end = printed.find("\r\n", start);
    if (end == std::string_view::npos) end = printed.size();
    lines.emplace_back(printed.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

/// Types the period and the name into the print menu, leaving the cursor in the name.
inline ScriptedTerminal& fill_menu(ScriptedTerminal& term, std::string_view from,
                                   std::string_view to, std::string_view name_utf8) {
  return term.type(from).enter().type(to).enter().type(cp(name_utf8));
}

}  // namespace velmor::testing
