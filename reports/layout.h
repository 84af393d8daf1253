#pragma once
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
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

/// A layout text cut at its first placeholder: the text before it, its name and the
/// text after it. Without a placeholder all of it is `before`; with one whose "}" is
/// missing, `before` is the text up to it and `unclosed` is set.
struct LayoutPiece {
  std::string_view before;
  std::optional<std::string_view> name;
  std::string_view after;
  bool unclosed = false;
};

constexpr LayoutPiece first_placeholder(std::string_view text) {
  const std::size_t open = text.find('{');
  if (open == std::string_view::npos) return {text, std::nullopt, {}};
  const std::size_t close = text.find('}', open);
  if (close == std::string_view::npos) return {text.substr(0, open), std::nullopt, {}, true};
  return {text.substr(0, open), text.substr(open + 1, close - open - 1), text.substr(close + 1)};
}

/// The number of blanks a placeholder of digits alone stands for; nothing for a name.
constexpr std::optional<std::size_t> blank_count(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::size_t n = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::size_t>(c - '0');
    if (n > (static_cast<std::size_t>(-1) - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

/// Whether every placeholder of the text is closed and is a number of blanks or one of
/// `names`.
constexpr bool names_only(std::string_view text, std::span<const std::string_view> names) {
  for (LayoutPiece piece = first_placeholder(text); piece.name || piece.unclosed;
       piece = first_placeholder(piece.after)) {
    if (piece.unclosed) return false;
    if (!blank_count(*piece.name) && std::ranges::find(names, *piece.name) == names.end())
      return false;
  }
  return true;
}

constexpr bool names_only(std::span<const LayoutLine> layout,
                          std::span<const std::string_view> names) {
  return std::ranges::all_of(layout,
                             [&](const LayoutLine& l) { return names_only(l.text, names); });
}

/// The values the placeholders of a layout name, code page 437.
class LayoutValues {
 public:
  /// Throws std::out_of_range for a name without a value: a layout naming a value no
  /// report sets is a mistake in the layout.
  std::string_view get(std::string_view name) const;

 protected:
  void put(std::string_view name, std::string value);

 private:
  std::vector<std::pair<std::string_view, std::string>> values_;
};

/// The values of a report whose layouts name only `kNames`: a report checks its
/// layouts with `static_assert(names_only(layout, kNames))`, and a value set under any
/// other name does not compile, so a misspelt name on either side fails the build.
template <const auto& kNames>
class NamedValues : public LayoutValues {
 public:
  /// One of kNames.
  class Name {
   public:
    consteval Name(const char* name) : name_(name) {  // NOLINT: names convert implicitly
      if (std::ranges::find(kNames, name_) == std::ranges::end(kNames))
        throw std::logic_error("no layout of this report names this value");
    }
    constexpr std::string_view view() const { return name_; }

   private:
    std::string_view name_;
  };

  NamedValues& set(Name name, std::string value) {
    put(name.view(), std::move(value));
    return *this;
  }
};

/// The text with its placeholders filled in, appended to `out`; a control character of a
/// value (0 to 31, 127) is filled in as a blank.
void fill_line(std::string& out, std::string_view text, const LayoutValues& values);

/// Appends every line of the layout, placeholders filled in.
void fill_layout(PrintedLines& lines, std::span<const LayoutLine> layout,
                 const LayoutValues& values);

}  // namespace velmor
