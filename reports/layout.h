#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor {

/// The lines of a printed report, code page 437, without their line ends.
using PrintedLines = std::vector<std::string>;

/// One line of a report layout, or `repeat` lines alike. In `text`, "{name}" stands
/// for the value of that name and "{26}" for 26 blanks. Layout texts are plain ASCII,
/// the same in code page 437.
struct LayoutLine {
  int repeat;
  std::string_view text;
};

/// The values the placeholders of a layout name, code page 437.
class LayoutValues {
 public:
  LayoutValues& set(std::string_view name, std::string value);
  /// Throws std::out_of_range for a name without a value: a layout naming a value no
  /// report sets is a mistake in the layout.
  std::string_view get(std::string_view name) const;

 private:
  std::vector<std::pair<std::string_view, std::string>> values_;
};

/// The text with its placeholders filled in, appended to `out`.
void fill_line(std::string& out, std::string_view text, const LayoutValues& values);

/// Appends every line of the layout, placeholders filled in.
void fill_layout(PrintedLines& lines, std::span<const LayoutLine> layout,
                 const LayoutValues& values);

}  // namespace velmor
