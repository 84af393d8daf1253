#pragma once
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/keys.h"
#include "ui/field_editor.h"
#include "ui/mask_context.h"
#include "ui/windows.h"

namespace velmor {

// The window of the overviews and of the print menu: a period (two dates typed as
// TTMMJJ) and an employee's name, taken by function keys that open a list or a report.

/// A text of a window: window row and column, win_print mode, UTF-8 text.
struct WindowText {
  int row, col, mode;
  std::string_view text;
};

/// Both stand in one place, opened as window 1 from row 6 and column 13 to column 64;
/// they differ in their height, title, texts and fields.
struct PeriodWindow {
  int last_row;  ///< of the window's inner area
  std::string_view title;
  std::array<Field, 3> fields;  ///< period start, period end, name
  std::span<const WindowText> texts;
};

/// What the three fields show: period start, period end and name.
using PeriodTexts = std::array<std::string, 3>;

/// Opens the window with its texts; the fields show `shown`.
void open_period_window(App& app, const PeriodWindow& w, const PeriodTexts& shown = {});

/// Runs the open window until Esc closes it. Enter goes on to the next field, from the
/// last round to the first; F1, F2 and F3 are given to `take` with what the three fields
/// show, and it returns the field (1 to 3) that becomes current.
void run_period_window(App& app, const PeriodWindow& w,
                       const std::function<int(Key, const PeriodTexts&)>& take);

}  // namespace velmor
