#pragma once
#include <string>
#include <string_view>

#include "terminal/screen_model.h"
#include "text/cp437.h"

namespace velmor::testing {

/// The text of a screen row, code page 437.
inline std::string row_text(const ScreenModel& screen, int row) {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s += static_cast<char>(screen.at(row, c).ch);
  return s;
}

/// True when any row of the screen shows the (UTF-8) text.
inline bool shows(const ScreenModel& screen, std::string_view text_utf8) {
  const std::string text = cp(text_utf8);
  for (int r = 1; r <= kRows; ++r)
    if (row_text(screen, r).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace velmor::testing
