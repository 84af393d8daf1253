#include "reports/layout.h"

#include <charconv>
#include <stdexcept>

namespace velmor {

LayoutValues& LayoutValues::set(std::string_view name, std::string value) {
  for (auto& [n, v] : values_) {
    if (n == name) {
      v = std::move(value);
      return *this;
    }
  }
  values_.emplace_back(name, std::move(value));
  return *this;
}

std::string_view LayoutValues::get(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  throw std::out_of_range("report layout names an unknown value: " + std::string(name));
}

void fill_line(std::string& out, std::string_view text, const LayoutValues& values) {
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    out += text.substr(0, open);
    if (open == std::string_view::npos) return;
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos)
      throw std::out_of_range("report layout with an unclosed placeholder");
    const std::string_view name = text.substr(open + 1, close - open - 1);
    std::size_t blanks = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), blanks);
    if (ec == std::errc() && end == name.data() + name.size())
      out.append(blanks, ' ');
    else
      out += values.get(name);
    text.remove_prefix(close + 1);
  }
}

void fill_layout(PrintedLines& lines, std::span<const LayoutLine> layout,
                 const LayoutValues& values) {
  for (const LayoutLine& line : layout) {
    std::string filled;
    fill_line(filled, line.text, values);
    for (int i = 0; i < line.repeat; ++i) lines.push_back(filled);
  }
}

}  // namespace velmor
