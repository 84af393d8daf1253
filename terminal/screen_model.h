#pragma once
#include <array>
#include <cstdint>

namespace velmor {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

/// One character cell: a code page 437 code and its colours.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  ///< 0-15
  std::uint8_t bg = 0;  ///< 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
  int row = 1;  ///< 1-based
  int col = 1;
  bool visible = true;
  int first_line = 7;  ///< shape as scan lines of the cell; 7 to 8 is the underline
  int last_line = 8;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

/// The 25 x 80 text screen as the program sees it; the terminal only shows it.
struct ScreenModel {
  std::array<Cell, kRows * kCols> cells{};
  CursorState cursor;

  Cell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
  static bool inside(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }
};

}  // namespace velmor
