#include "reports/layout.h"

#include "text/cp437.h"

namespace velmor {

void LayoutValues::put(std::string_view name, std::string value) {
  for (auto& [n, v] : values_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  // The name is stored as a view, so its characters must outlive this object.
  values_.emplace_back(name, std::move(value));
}

std::string_view LayoutValues::get(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  throw std::out_of_range("report layout names an unknown value: " + std::string(name));
}

namespace {

// A value printed as it stands could carry a control character another program stored
// in a text: a line end, a form feed, the start of a printer command. Each prints as a
// blank, so that the printer gets only the layout's lines and pages.
void append_printable(std::string& out, std::string_view value) {
  for (const char c : value) {
    out += is_control_code(static_cast<unsigned char>(c)) ? ' ' : c;
  }
}

}  // namespace

void fill_line(std::string& out, std::string_view text, const LayoutValues& values) {
  for (;;) {
    const LayoutPiece piece = first_placeholder(text);
    out += piece.before;
    if (piece.unclosed) throw std::out_of_range("report layout with an unclosed placeholder");
    if (!piece.name) return;
    if (const std::optional<std::size_t> blanks = blank_count(*piece.name))
      out.append(*blanks, ' ');
    else
      append_printable(out, values.get(*piece.name));
    text = piece.after;
  }
}

void fill_layout(PrintedLines& lines, std::span<const LayoutLine> layout,
                 const LayoutValues& values) {
  for (const LayoutLine& line : layout) {
    std::string filled;
    fill_line(filled, line.text, values);
    // The line is filled even when repeat is 0, so an unknown name still throws.
    for (int i = 0; i < line.repeat; ++i) lines.push_back(filled);
  }
}

}  // namespace velmor
