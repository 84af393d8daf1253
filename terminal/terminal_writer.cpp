#include "terminal/terminal_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

namespace velmor {

namespace {

/// A terminfo string with its parameters filled in (empty when it has none).
std::string with_params(const std::string& cap, int a, int b = 0);

// Cursor motions and attribute strings repeated are tried up to this many times.
constexpr int kMaxRepeat = 8;

// The palette is numbered in PC order (1 blue, 4 red, 3 cyan, 6 brown); ANSI colour
// numbers swap blue with red and cyan with brown. The swap is its own inverse.
constexpr short kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The curses attribute bits in which ncv names what cannot be combined with colours.
constexpr int kNcvReverse = 4;
constexpr int kNcvBlink = 8;
constexpr int kNcvBold = 32;

// A cell no model holds: what the terminal shows there is not known.
constexpr Cell kUnknownCell{0, 0xFF, 0xFF, true};

bool blank(const Cell& c) {
  return c.ch == ' ' || c.ch == 0;
}

static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");

bool same_cells(const Cell* a, const Cell* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(Cell)) == 0;
}

/// Takes s for best where it is shorter (an empty s is no way).
void consider(std::string& best, std::string_view s) {
  if (!s.empty() && (best.empty() || s.size() < best.size())) best.assign(s);
}

/// Takes s written n times for best where that is shorter; built only then.
void consider_repeated(std::string& best, const std::string& s, int n) {
  const std::size_t size = s.size() * static_cast<std::size_t>(n);
  if (size == 0 || (!best.empty() && size >= best.size())) return;
  best.clear();
  for (int i = 0; i < n; ++i) best += s;
}

/// The parameters of "ESC [ params m", the one form of attribute string that
/// terminals take merged with others.
std::optional<std::string_view> sgr_params(std::string_view s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return std::nullopt;
  std::string_view params = s.substr(2, s.size() - 3);
  for (char c : params)
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
  return params;
}

/// Several attribute strings in a row, consecutive SGR sequences merged into one (the
/// first of them may start with other bytes, as "ESC ( B ESC [ m" does).
void append_merged(std::string& out, const std::string* parts, int n) {
  std::string_view lead;  // what comes before the parameters of the sequence collected
  std::string params;
  bool collecting = false;
  auto finish = [&] {
    if (!collecting) return;
    out += lead;
    out += params;
    out += 'm';
    collecting = false;
  };
  for (int i = 0; i < n; ++i) {
    std::string_view part = parts[i];
    if (collecting) {
      if (auto more = sgr_params(part)) {
        if (params.empty())
          params += '0';  // not = "0": a false -Wrestrict of GCC 12 at -O3 (its bug 105329)
        params += ';';
        params += more->empty() ? std::string_view("0") : *more;
        continue;
      }
      finish();
    }
    const std::size_t start = part.rfind("\033[");
    auto first = start == std::string_view::npos ? std::nullopt : sgr_params(part.substr(start));
    if (!first) {
      out += part;
      continue;
    }
    lead = part.substr(0, start + 2);
    params = *first;
    collecting = true;
  }
  finish();
}

}  // namespace

std::string without_padding(std::string_view cap) {
  std::string s;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      std::size_t close = cap.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    s += cap[i];
  }
  return s;
}

Glyph Glyph::of(std::string_view text, bool line_drawing) {
  Glyph g;
  g.size = static_cast<std::uint8_t>(std::min(text.size(), g.bytes.size()));
  std::copy_n(text.begin(), g.size, g.bytes.begin());
  g.line_drawing = line_drawing;
  return g;
}

TerminalWriter::TerminalWriter(TerminalCaps caps, const std::array<Glyph, 256>& glyphs, int rows,
                               int cols)
    : caps_(std::move(caps)), glyphs_(glyphs), rows_(rows), cols_(cols) {
  caps_.each_string([](const char*, std::string& s) { s = without_padding(s); });
  sgr0_ends_line_drawing_ =
      caps_.rmacs.empty() || caps_.sgr0.find(caps_.rmacs) != std::string::npos;
  out_.reserve(16 * 1024);
}

void TerminalWriter::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  forget_screen();
}

void TerminalWriter::forget_screen() {
  shown_valid_ = false;
  row_ = col_ = 0;
}

TerminalWriter::Pen TerminalWriter::pen_for(const Cell& cell) const {
  Pen p;
  const int fg = cell.fg & 15, bg = cell.bg & 7;
  switch (caps_.colours) {
    case TerminalCaps::Colours::Sixteen:
      p.fg = static_cast<short>(kAnsiColour[fg & 7] + (fg & 8));
      p.bg = kAnsiColour[bg];
      break;
    case TerminalCaps::Colours::Eight:
      // Bright foregrounds become bold.
      p.fg = kAnsiColour[fg & 7];
      p.bg = kAnsiColour[bg];
      p.bold = (fg & 8) != 0;
      break;
    case TerminalCaps::Colours::None:
      p.bold = (fg & 8) != 0;
      p.reverse = bg == 7;
      break;
  }
  p.blink = cell.blink;  // terminals that cannot blink show it steady
  if (caps_.colours != TerminalCaps::Colours::None) {
    if (caps_.ncv & kNcvBold) p.bold = false;
    if (caps_.ncv & kNcvBlink) p.blink = false;
    if (caps_.ncv & kNcvReverse) p.reverse = false;
  }
  return p;
}

// Erased cells take the background only; a bold or blinking blank is written.
bool TerminalWriter::erase_fills(const Pen& pen) const {
  if (pen.bold || pen.blink || pen.reverse) return false;
  return caps_.bce || (pen.fg < 0 && pen.bg < 0);
}

bool TerminalWriter::erasable(const Cell& cell) const {
  return blank(cell) && erase_fills(pen_for(cell));
}

void TerminalWriter::set_pen(const Pen& want) {
  if (pen_known_ && want == pen_) return;
  std::string parts[6];
  int n = 0;
  auto add = [&](const std::string& s) {
    if (!s.empty()) parts[n++] = s;
  };
  // Attributes are switched off only all together.
  const bool reset = !pen_known_ || (pen_.bold && !want.bold) || (pen_.blink && !want.blink) ||
                     (pen_.reverse && !want.reverse) || (want.fg < 0 && pen_.fg >= 0) ||
                     (want.bg < 0 && pen_.bg >= 0);
  if (reset) {
    add(caps_.sgr0);
    pen_ = Pen{};
    pen_known_ = true;
    if (sgr0_ends_line_drawing_) line_drawing_ = false;
  }
  if (want.bold && !pen_.bold) add(caps_.bold);
  if (want.blink && !pen_.blink) add(caps_.blink);
  if (want.reverse && !pen_.reverse) add(caps_.rev);
  if (want.fg >= 0 && want.fg != pen_.fg)
    add(!caps_.setaf.empty() ? filled(caps_.setaf, want.fg)
                             : filled(caps_.setf, kAnsiColour[want.fg & 7] + (want.fg & 8)));
  if (want.bg >= 0 && want.bg != pen_.bg)
    add(!caps_.setab.empty() ? filled(caps_.setab, want.bg)
                             : filled(caps_.setb, kAnsiColour[want.bg & 7]));
  if (n > 0) append_merged(out_, parts, n);
  pen_ = want;
}

void TerminalWriter::set_line_drawing(bool on) {
  if (on == line_drawing_) return;
  out_ += on ? caps_.smacs : caps_.rmacs;
  line_drawing_ = on;
}

const std::string& TerminalWriter::filled(const std::string& cap, int a, int b) {
  auto [at, made] = filled_.try_emplace(FilledKey{&cap, a, b});
  if (made) at->second = with_params(cap, a, b);
  return at->second;
}

void TerminalWriter::consider_steps(std::string& best, const std::string& by_n,
                                    const std::string& by_one, int n) {
  if (!by_n.empty()) consider(best, filled(by_n, n));
  if (n <= kMaxRepeat) consider_repeated(best, by_one, n);
}

std::string TerminalWriter::move_sequence(int from_row, int from_col, int row, int col) {
  std::string best;
  if (row == 1 && col == 1) consider(best, caps_.home);
  if (from_row > 0 && from_col > 0) {
    // Relative: a move along the column, then one along the row. Down to a row of the
    // screen, a line feed never scrolls on the way.
    std::string vertical;
    if (row != from_row) {
      if (!caps_.vpa.empty()) consider(vertical, filled(caps_.vpa, row - 1));
      if (row < from_row)
        consider_steps(vertical, caps_.cuu, caps_.cuu1, from_row - row);
      else
        consider_steps(vertical, caps_.cud, caps_.cud1, row - from_row);
    }
    std::string horizontal;
    if (col != from_col) {
      if (!caps_.hpa.empty()) consider(horizontal, filled(caps_.hpa, col - 1));
      if (col < from_col)
        consider_steps(horizontal, caps_.cub, caps_.cub1, from_col - col);
      else
        consider_steps(horizontal, caps_.cuf, caps_.cuf1, col - from_col);
      if (!caps_.cr.empty()) {
        if (col == 1) {
          consider(horizontal, caps_.cr);
        } else {
          std::string right;
          consider_steps(right, caps_.cuf, caps_.cuf1, col - 1);
          if (!right.empty()) consider(horizontal, caps_.cr + right);
        }
      }
    }
    if ((row == from_row || !vertical.empty()) && (col == from_col || !horizontal.empty()))
      consider(best, vertical + horizontal);
  }
  if (best.empty() || best.size() > 4) consider(best, filled(caps_.cup, row - 1, col - 1));
  return best;
}

std::optional<std::pair<Glyph, TerminalWriter::Pen>> TerminalWriter::shown_at(int row,
                                                                              int col) const {
  if (row > kRows || col > kCols) return std::pair{glyphs_[' '], pen_for(Cell{})};
  if (!shown_valid_) return std::nullopt;
  const Cell& c = shown_.at(row, col);
  if (c == kUnknownCell) return std::nullopt;
  return std::pair{glyphs_[c.ch], pen_for(c)};
}

void TerminalWriter::go_to(int row, int col) {
  if (row == row_ && col == col_) return;
  if (!caps_.msgr && pen_known_ && (pen_.bold || pen_.blink || pen_.reverse)) {
    out_ += caps_.sgr0;
    pen_ = Pen{};
    if (sgr0_ends_line_drawing_) line_drawing_ = false;
  }
  std::string move = move_sequence(row_, col_, row, col);
  // A few cells to the right are often reached cheaper by writing them again.
  if (row == row_ && col_ > 0 && col > col_ && col - col_ <= static_cast<int>(move.size())) {
    std::string again;
    bool same = true;
    for (int c = col_; c < col && same; ++c) {
      auto shown = shown_at(row, c);
      same = shown && shown->second == pen_ && shown->first.line_drawing == line_drawing_;
      if (same) again += shown->first.text();
    }
    if (same && again.size() < move.size()) move = std::move(again);
  }
  out_ += move;
  row_ = row;
  col_ = col;
}

void TerminalWriter::write_glyph(int col, const Glyph& glyph) {
  out_ += glyph.text();
  // Behind the last column the cursor waits to wrap, or has wrapped: not known.
  if (col >= cols_)
    row_ = col_ = 0;
  else
    col_ = col + 1;
}

void TerminalWriter::put(int row, int col, const Glyph& glyph, const Pen& pen) {
  if (row == rows_ && col == cols_ && caps_.am) {
    put_bottom_right(glyph, pen);
    return;
  }
  go_to(row, col);
  set_pen(pen);
  set_line_drawing(glyph.line_drawing);
  write_glyph(col, glyph);
}

// The bottom-right cell must not scroll the screen.
void TerminalWriter::put_bottom_right(const Glyph& glyph, const Pen& pen) {
  const bool margin_switch = !caps_.rmam.empty() && !caps_.smam.empty();
  if (margin_switch || caps_.xenl) {
    go_to(rows_, cols_);
    if (margin_switch) out_ += caps_.rmam;
    set_pen(pen);
    set_line_drawing(glyph.line_drawing);
    out_ += glyph.text();
    if (margin_switch) out_ += caps_.smam;
    row_ = col_ = 0;
    return;
  }
  if (caps_.ich1.empty() && caps_.ich.empty()) return;  // the corner stays as it is
  // Written one to the left, then pushed into the corner by inserting its neighbour.
  auto left = shown_at(rows_, cols_ - 1);
  if (!left) left = std::pair{glyphs_[' '], pen};
  go_to(rows_, cols_ - 1);
  set_pen(pen);
  set_line_drawing(glyph.line_drawing);
  out_ += glyph.text();
  col_ = cols_;
  go_to(rows_, cols_ - 1);
  out_ += !caps_.ich1.empty() ? caps_.ich1 : filled(caps_.ich, 1);
  set_pen(left->second);
  set_line_drawing(left->first.line_drawing);
  out_ += left->first.text();
  col_ = cols_;
}

// A run of blanks from a changed one: erased when that is cheaper than writing it.
bool TerminalWriter::erase_run(const ScreenModel& model, int row, int& col) {
  const Cell& first = model.at(row, col);
  const Pen pen = pen_for(first);
  int end = col, last_changed = col;
  while (end < kCols) {
    const Cell& next = model.at(row, end + 1);
    if (!blank(next) || !(pen_for(next) == pen)) break;
    ++end;
    if (!(shown_.at(row, end) == next)) last_changed = end;
  }
  const int changed = last_changed - col + 1;
  const bool to_end_of_line =
      end == kCols && !caps_.el.empty() && (cols_ == kCols || pen == pen_for(Cell{}));
  std::string erase;
  int erased_to = last_changed;
  if (to_end_of_line && changed >= static_cast<int>(caps_.el.size())) {
    erase = caps_.el;
    erased_to = kCols;
  } else if (!caps_.ech.empty()) {
    // Written blanks leave the cursor behind the run, erased ones where it began: the
    // cheaper way counts the move to where drawing goes next.
    const std::string& ech = filled(caps_.ech, changed);
    std::size_t write_cost = static_cast<std::size_t>(changed), erase_cost = ech.size();
    if (const auto [next_row, next_col] = next_stop(model, row, last_changed); next_row > 0) {
      auto move_cost = [&](int from_row, int from_col) -> std::size_t {
        if (from_row == next_row && from_col == next_col) return 0;
        return move_sequence(from_row, from_col, next_row, next_col).size();
      };
      const bool behind_known = last_changed < cols_;
      write_cost += move_cost(behind_known ? row : 0, behind_known ? last_changed + 1 : 0);
      erase_cost += move_cost(row, col);
    }
    if (erase_cost < write_cost) erase = ech;
  }
  if (erase.empty()) return false;
  go_to(row, col);
  set_pen(pen);
  out_ += erase;
  for (int c = col; c <= erased_to; ++c) shown_.at(row, c) = model.at(row, c);
  col = erased_to + 1;
  return true;
}

std::pair<int, int> TerminalWriter::next_stop(const ScreenModel& model, int row, int col) const {
  for (int r = row, c = col + 1; r <= kRows; ++r, c = 1) {
    if (c == 1 && same_cells(&model.at(r, 1), &shown_.at(r, 1), kCols)) continue;
    for (; c <= kCols; ++c)
      if (!(model.at(r, c) == shown_.at(r, c))) return {r, c};
  }
  if (model.cursor.visible) return {model.cursor.row, model.cursor.col};
  return {0, 0};
}

void TerminalWriter::clear_screen(const ScreenModel* model) {
  // A terminal of exactly the model's size is cleared to the model's commonest blank,
  // a larger one to 7 on 0, which it shows around the model.
  Cell fill{};
  if (model != nullptr && rows_ == kRows && cols_ == kCols) {
    std::array<int, 16 * 8> count{};
    for (const Cell& c : model->cells)
      if (!c.blink && erasable(c)) ++count[(c.fg & 15) + 16 * (c.bg & 7)];
    auto most = std::max_element(count.begin(), count.end()) - count.begin();
    if (count[most] > 0)
      fill = Cell{' ', static_cast<std::uint8_t>(most % 16), static_cast<std::uint8_t>(most / 16)};
  }
  const Pen pen = pen_for(fill);
  set_pen(pen);
  out_ += caps_.clear;
  row_ = col_ = caps_.clear.empty() ? 0 : 1;
  const bool filled = !caps_.clear.empty() && erase_fills(pen);
  shown_.cells.fill(filled ? fill : kUnknownCell);
  shown_valid_ = true;
  if (filled && pen == pen_for(Cell{})) return;
  // What lies outside the model is written blank.
  const Glyph& space = glyphs_[' '];
  const Pen outside = pen_for(Cell{});
  for (int r = 1; r <= rows_; ++r)
    for (int c = (model != nullptr && r <= kRows) ? kCols + 1 : 1; c <= cols_; ++c)
      put(r, c, space, outside);
}

void TerminalWriter::place_cursor(const CursorState& cursor) {
  if (cursor.visible) go_to(cursor.row, cursor.col);
  const int visibility = cursor.visible ? 1 : 0;
  if (visibility != visibility_) {
    out_ += cursor.visible ? caps_.cnorm : caps_.civis;
    visibility_ = visibility;
  }
  if (!cursor.visible || caps_.set_shape.empty()) return;
  // DECSCUSR: 4 a steady underline, 2 a steady block.
  const int shape = cursor.first_line >= 5 ? 4 : 2;
  if (shape == shape_) return;
  out_ += filled(caps_.set_shape, shape);
  shape_ = shape;
}

void TerminalWriter::draw(const ScreenModel& model) {
  // Most updates change a cell or two, many none (the screen is shown again before
  // every wait): the screen is compared whole first, then row by row.
  if (shown_valid_ && same_cells(model.cells.data(), shown_.cells.data(), model.cells.size())) {
    place_cursor(model.cursor);
    return;
  }
  std::array<bool, kRows + 1> row_changed{};
  int rows_changed = 0;
  if (shown_valid_) {
    for (int row = 1; row <= kRows; ++row) {
      row_changed[row] = !same_cells(&model.at(row, 1), &shown_.at(row, 1), kCols);
      rows_changed += row_changed[row] ? 1 : 0;
    }
  }
  // Half the screen changed is repainted whole; fewer rows cannot hold that many cells.
  int changed = 0;
  if (shown_valid_ && rows_changed * kCols > kRows * kCols / 2) {
    for (int row = 1; row <= kRows; ++row) {
      if (!row_changed[row]) continue;
      for (int col = 1; col <= kCols; ++col)
        changed += model.at(row, col) == shown_.at(row, col) ? 0 : 1;
    }
  }
  if (!shown_valid_ || changed > kRows * kCols / 2) {
    clear_screen(&model);
    row_changed.fill(true);
  }
  for (int row = 1; row <= kRows; ++row) {
    if (!row_changed[row]) continue;
    int col = 1;
    while (col <= kCols) {
      const Cell& cell = model.at(row, col);
      if (shown_.at(row, col) == cell) {
        ++col;
        continue;
      }
      if (erasable(cell) && erase_run(model, row, col)) continue;
      put(row, col, glyphs_[cell.ch], pen_for(cell));
      shown_.at(row, col) = cell;
      ++col;
    }
  }
  place_cursor(model.cursor);
}

void TerminalWriter::show_line(const std::vector<Glyph>& line) {
  clear_screen(nullptr);
  shown_valid_ = false;
  const Pen pen = pen_for(Cell{});
  for (int c = 1; c <= cols_ && c <= static_cast<int>(line.size()); ++c)
    put(1, c, line[static_cast<std::size_t>(c - 1)], pen);
  place_cursor(CursorState{1, 1, false, 7, 8});
}

void TerminalWriter::restore() {
  out_ += caps_.sgr0;
  if (caps_.colours != TerminalCaps::Colours::None) out_ += caps_.op;
  pen_ = Pen{};
  pen_known_ = true;
  if (sgr0_ends_line_drawing_) line_drawing_ = false;
  set_line_drawing(false);
  if (visibility_ != 1) out_ += caps_.cnorm;
  visibility_ = 1;
}

}  // namespace velmor

// tiparm is declared with the terminfo names, hundreds of macros with everyday names:
// kept apart at the end of the file.
#include <term.h>

namespace velmor {
namespace {

std::string with_params(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a, b);
  return s != nullptr ? without_padding(s) : std::string();
}

}  // namespace
}  // namespace velmor
