/*
 * Draws text windows straight into the console's cell model and runs message boxes on top of them.
 * Open windows sit in numbered slots, and a stack keeps their handles in opening order; the last
 * is current, and only its buttons take clicks and only its shadow shows. Printing, lines, boxes
 * and buttons go to the current window and do nothing without one, whereas draw_box works in
 * screen coordinates. A window saves the cells it covers and puts them back on closing, which
 * restores the screen exactly when the newest closes first.
 */
#include "ui/windows.h"

#include <algorithm>
#include <cctype>

#include "text/formats.h"

namespace velmor {

namespace {

constexpr int kMaxWindows = 10;
// Counted over all open windows together; button_add drops whatever goes beyond it.
constexpr int kMaxButtons = 50;
constexpr std::size_t kMaxTitle = 15;
constexpr std::size_t kMaxButtonText = 30;

// Box-drawing characters in code page 437: top-left, top, top-right, left, inside,
// right, bottom-left, bottom, bottom-right, then the two ends of a separator line.
struct BoxChars {
  std::uint8_t tl, top, tr, left, inside, right, bl, bottom, br, tee_left, tee_right;
};
constexpr BoxChars kSingle{0xDA, 0xC4, 0xBF, 0xB3, ' ', 0xB3, 0xC0, 0xC4, 0xD9, 0xC3, 0xB4};
constexpr BoxChars kDouble{0xC9, 0xCD, 0xBB, 0xBA, ' ', 0xBA, 0xC8, 0xCD, 0xBC, 0xCC, 0xB9};
constexpr BoxChars kBlank{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

const BoxChars& box_chars(int border) {
  switch (border) {
    case 1:
      return kSingle;
    case 2:
      return kDouble;
    default:
      return kBlank;
  }
}

/// num / den rounded to the nearest integer, a tie going to the even one (den > 0).
int round_half_even(int num, int den) {
  int q = num / den, r = num % den;
  // Division truncates toward zero, so a negative remainder is moved into 0 to den - 1 first. For
  // -1 / 2, q = 0 and r = -1 become q = -1 and r = 1; the tie then finds q odd and raises it to 0.
  // 13 / 2 gives 6, 15 / 2 gives 8.
  if (r < 0) r += den, --q;  // floor division
  if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
  return q;
}

/// The pointer is hidden while a window operation draws (the counter nets out).
class PointerHidden {
 public:
  explicit PointerHidden(Console& con) : con_(con) { con_.mouse_hide(); }
  ~PointerHidden() { con_.mouse_show(); }
  // A copy would show the pointer twice for one hide and upset the counter.
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;

 private:
  Console& con_;
};

}  // namespace

struct Windows::Impl {
  struct Window {
    int handle = 0;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // the inner area
    // The colours are the WindowSpec's, given when the window opens.
    int text_fg = 0, text_bg = 0, frame_fg = 0, frame_bg = 0, highlight = 0;
    int border = 1;
    int text_row = 1, text_col = 1;
    std::vector<Cell> under_frame;  // rows row1-1..row2+1, columns col1-1..col2+1
    struct Saved {
      int row, col;
      Cell cell;
    };
    // Each cell is kept with its position, because the shadow is L-shaped and may be cut off at
    // the screen's edge.
    std::vector<Saved> under_shadow;  // empty while the shadow is not shown

    int width() const { return col2 - col1 + 1; }
    int height() const { return row2 - row1 + 1; }
  };

  struct Button {
    int owner = 0;
    int number = 0;
    int state = 1;  // 1 normal, 2 default
    std::string text;
    int row = 0, col = 0;  // screen position of "<"
    // Two brackets and two blanks surround the text: "< OK >" takes 6 cells.
    int width() const { return static_cast<int>(text.size()) + 4; }
    bool hit(int r, int c) const { return r == row && c >= col && c < col + width(); }
  };

  explicit Impl(Console& c) : con(c) {}

  Console& con;
  std::array<std::optional<Window>, kMaxWindows> slots;
  std::vector<int> stack;  // handles in the order opened; the last is current
  std::vector<Button> buttons;

  // Every handle on the stack has a filled slot, which close and win_open maintain; the
  // dereference relies on it. The pointer is good only until that window closes.
  Window* current() { return stack.empty() ? nullptr : &*slots[stack.back() - 1]; }

  void put(int row, int col, std::uint8_t ch, int fg, int bg) {
    // Positions off the screen are dropped, so callers may pass rows and columns they have not
    // checked. Code that uses con.model().at directly has no such guard and depends on the limits
    // in win_open.
    if (!ScreenModel::inside(row, col)) return;
    con.model().at(row, col) =
        Cell{ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), false};
  }
  void put(int row, int col, std::string_view text, int fg, int bg) {
    for (unsigned char ch : text) put(row, col++, ch, fg, bg);
  }

  void draw_shadow(Window& w) {
    // A filled list means the shadow is showing. Shading again would save the shaded cells as if
    // they were the originals.
    if (!w.under_shadow.empty()) return;
    int right_edge = std::min(w.col2 + 3, kCols);
    auto shade = [&](int r, int c) {
      Cell& cell = con.model().at(r, c);
      w.under_shadow.push_back({r, c, cell});
      cell.fg = static_cast<std::uint8_t>(palette::kShadow.fg);
      cell.bg = static_cast<std::uint8_t>(palette::kShadow.bg);
      cell.blink = false;
    };
    // The frame ends at col2 + 1, so the shadow takes the two columns after it: 42 and 43 for col2
    // = 40. With col2 = 78 only column 80 is left, with 79 none. This strip stops at row2 + 1 and
    // the bottom one lies on row2 + 2, so no cell is shaded twice.
    if (w.col2 <= 78)
      for (int r = w.row1; r <= w.row2 + 1; ++r)
        for (int c = w.col2 + 2; c <= right_edge; ++c) shade(r, c);
    if (w.row2 <= 23)
      for (int c = w.col1 + 1; c <= right_edge; ++c) shade(w.row2 + 2, c);
  }

  void remove_shadow(Window& w) {
    for (const auto& s : w.under_shadow) con.model().at(s.row, s.col) = s.cell;
    w.under_shadow.clear();
  }

  void draw_frame(Window& w) {
    const BoxChars& b = box_chars(w.border);
    int top = w.row1 - 1, bottom = w.row2 + 1, left = w.col1 - 1, right = w.col2 + 1;
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        std::uint8_t ch = ' ';
        bool edge_row = r == top || r == bottom;
        if (edge_row && c == left)
          ch = r == top ? b.tl : b.bl;
        else if (edge_row && c == right)
          ch = r == top ? b.tr : b.br;
        else if (edge_row)
          ch = r == top ? b.top : b.bottom;
        else if (c == left)
          ch = b.left;
        else if (c == right)
          ch = b.right;
        put(r, c, ch, w.frame_fg, w.frame_bg);
      }
    }
  }

  void draw_title(const Window& w, std::string_view title) {
    std::string shown(1, ' ');  // appended to: "x" + string is a false -Wrestrict of GCC 12
    shown += title;
    shown += ' ';
    int len = static_cast<int>(title.size());
    int col = w.col1;
    // The title is centred with a blank on each side. In a width of 20, a title of 5 gives col1 +
    // 6 for the leading blank, leaving 7 cells before the text and 8 after it. A title that does
    // not fit with its blanks is cut to the inner width, so the frame's corners stay.
    if (len + 2 < w.width()) {
      col = w.col1 + (w.width() - len) / 2 - 1;
    } else {
      shown.resize(w.width());
    }
    put(w.row1 - 1, col, shown, w.highlight, w.frame_bg);
  }

  void draw_button(const Button& b) {
    const Window& w = *slots[b.owner - 1];
    // The default button differs only in its brackets, so a change of focus needs just the state
    // and a redraw.
    int bracket_fg = b.state == 2 ? w.highlight : w.text_fg;
    put(b.row, b.col, '<', bracket_fg, w.text_bg);
    put(b.row, b.col + 1, " " + b.text + " ", w.text_fg, w.text_bg);
    put(b.row, b.col + b.width() - 1, '>', bracket_fg, w.text_bg);
  }

  /// The button of the current window under a held left button, or nullptr.
  const Button* clicked(const MouseState& m) {
    // Buttons of windows further down are ignored, which is what makes the current window modal.
    // The result points into the button list and must not be used after a button is added or a
    // window closed.
    Window* w = current();
    if (!w || !m.left) return nullptr;
    for (const Button& b : buttons)
      if (b.owner == w->handle && b.hit(m.row, m.col)) return &b;
    return nullptr;
  }

  void scroll_up(Window& w) {
    // Only the inner area moves; its top row is lost, as nothing keeps the scrolled text.
    for (int r = w.row1; r < w.row2; ++r)
      for (int c = w.col1; c <= w.col2; ++c) con.model().at(r, c) = con.model().at(r + 1, c);
    for (int c = w.col1; c <= w.col2; ++c) put(w.row2, c, ' ', w.text_fg, w.text_bg);
  }

  void new_line(Window& w) {
    w.text_col = 1;
    if (++w.text_row > w.height()) {
      scroll_up(w);
      w.text_row = w.height();
    }
  }

  void close(int handle) {
    // The handle must be open. The reference ends with the slot's reset, so everything read from
    // the window comes before that.
    Window& w = *slots[handle - 1];
    std::erase_if(buttons, [&](const Button& b) { return b.owner == handle; });
    remove_shadow(w);
    // The cells come back row by row from the left, the order in which win_open saved them; both
    // loops have to change together.
    int i = 0;
    for (int r = w.row1 - 1; r <= w.row2 + 1; ++r)
      for (int c = w.col1 - 1; c <= w.col2 + 1; ++c) con.model().at(r, c) = w.under_frame[i++];
    bool was_current = stack.back() == handle;
    std::erase(stack, handle);
    slots[handle - 1].reset();
    // Only closing the top window uncovers one without a shadow. When a lower window closes, the
    // current one still has its own.
    if (was_current && !stack.empty()) draw_shadow(*current());
  }
};

Windows::Windows(Console& console) : console_(console), impl_(std::make_shared<Impl>(console)) {}

void Windows::ui_init() {
  // Forgets the windows without putting back the cells they covered; the screen stays as it is.
  impl_->slots = {};
  impl_->stack.clear();
  impl_->buttons.clear();
}

int Windows::current() const {
  return impl_->stack.empty() ? 0 : impl_->stack.back();
}

bool Windows::is_open(int handle) const {
  return handle >= 1 && handle <= kMaxWindows && impl_->slots[handle - 1].has_value();
}

void Windows::win_open(int handle, const WindowSpec& spec) {
  // Moving, closing and sizing by the mouse and modality are not offered: every window
  // is modal and stays where it opened.
  int row1 = spec.row1, col1 = spec.col1, row2 = spec.row2, col2 = spec.col2;
  if (row2 < row1) std::swap(row1, row2);
  if (col2 < col1) std::swap(col1, col2);
  // The frame never touches row 1; row 25 and column 80 stay for frame and shadow.
  if (row1 < 3 || col1 < 2 || row2 > 24 || col2 > 79) return;
  // A refusal is silent and comes before anything is closed, so a window already open under this
  // handle survives it. Callers learn of it through is_open, as alert_box does.
  if (handle < 1 || handle > kMaxWindows) return;

  PointerHidden hidden(console_);
  if (is_open(handle)) impl_->close(handle);
  // The shadow below must go before the covered cells are saved. Otherwise closing the new window
  // would bring shaded cells back, and the next draw_shadow would take them for originals.
  if (Impl::Window* below = impl_->current()) impl_->remove_shadow(*below);

  Impl::Window w;
  w.handle = handle;
  w.row1 = row1, w.col1 = col1, w.row2 = row2, w.col2 = col2;
  w.text_fg = spec.text.fg, w.text_bg = spec.text.bg;
  w.frame_fg = spec.frame.fg, w.frame_bg = spec.frame.bg;
  w.highlight = spec.highlight;
  w.border = spec.border;
  for (int r = row1 - 1; r <= row2 + 1; ++r)
    for (int c = col1 - 1; c <= col2 + 1; ++c) w.under_frame.push_back(console_.model().at(r, c));

  impl_->draw_frame(w);
  set_colours(console_, spec.frame);
  std::string_view title = spec.title;
  // The cut comes before the trimming, so a blank left at the cut goes too; a title of blanks
  // counts as none.
  std::string_view shown_title = trim_right(title.substr(0, std::min(title.size(), kMaxTitle)));
  if (!shown_title.empty()) {
    impl_->draw_title(w, shown_title);
    console_.set_colours(spec.highlight, spec.frame.bg);
  }
  impl_->draw_shadow(w);

  impl_->slots[handle - 1] = std::move(w);
  impl_->stack.push_back(handle);
  // The click that opened this window must not act inside it.
  console_.end_held_press();
}

void Windows::win_close(int handle) {
  // Handle 0 closes all windows, newest first, so that each finds the screen as it was when it
  // opened.
  if (handle == 0) {
    while (!impl_->stack.empty()) win_close(impl_->stack.back());
    return;
  }
  if (!is_open(handle)) return;
  PointerHidden hidden(console_);
  impl_->close(handle);
}

void Windows::win_locate(int row, int col) {
  // The position is stored unchecked; win_print brings it into the window when it is used.
  if (Impl::Window* w = impl_->current()) w->text_row = row, w->text_col = col;
}

void Windows::win_colour(Colours colours) {
  // Text already printed keeps its colours, but buttons drawn again later take the new ones.
  if (Impl::Window* w = impl_->current()) w->text_fg = colours.fg, w->text_bg = colours.bg;
}

// Mode 4 centres a single line and cuts it to the width. Any other mode writes from the text
// position and breaks at the right edge, without regard to words. Mode -2 leaves the position
// behind the text, so that the next call continues there; the others end with a new line.
void Windows::win_print(int mode, std::string_view text) {
  Impl::Window* w = impl_->current();
  if (!w) return;
  PointerHidden hidden(console_);
  int width = w->width();
  // A position below the window or left of it is brought back inside.
  w->text_col = std::max(w->text_col, 1);
  w->text_row = std::max(w->text_row, 1);
  // A position below the window scrolls it up by the excess: row 7 in a height of 5 scrolls twice
  // and prints on row 5. More scrolls than the window has rows would change nothing, hence the
  // limit.
  for (int excess = std::min(w->text_row - w->height(), w->height()); excess > 0; --excess)
    impl_->scroll_up(*w);
  w->text_row = std::min(w->text_row, w->height());
  int screen_row = w->row1 + w->text_row - 1;

  if (mode == 4) {
    int len = static_cast<int>(text.size());
    int start = w->col1;
    if (len < width) {
      // (col1 - 1) + ceil(w / 2) - len / 2, halves to the even column; never left of
      // the window, which a text one shorter than an even width would otherwise reach.
      int twice = 2 * (w->col1 - 1) + 2 * ((width + 1) / 2) - len;
      // With col1 = 11 and width 20, a text of 5 gives 35 / 2, rounded to column 18. A text of 19
      // gives 21 / 2, rounded to 10, which is the frame, and the maximum brings it back to 11.
      start = std::max(round_half_even(twice, 2), w->col1);
    } else {
      text = text.substr(0, width);
    }
    impl_->put(screen_row, start, text, w->text_fg, w->text_bg);
    impl_->new_line(*w);
  } else {
    for (;;) {
      int room = width - w->text_col + 1;
      // There is no room when the position lies past the right edge, for instance after mode -2
      // has filled a line exactly. Nothing is written then, and the new line below returns to
      // column 1, so the loop moves on.
      if (room > 0 && !text.empty()) {
        auto n = std::min<std::size_t>(room, text.size());
        impl_->put(w->row1 + w->text_row - 1, w->col1 + w->text_col - 1, text.substr(0, n),
                   w->text_fg, w->text_bg);
        text.remove_prefix(n);
        w->text_col += static_cast<int>(n);
      }
      if (text.empty()) break;
      impl_->new_line(*w);
    }
    if (mode != -2) impl_->new_line(*w);
  }
  // The cells went straight into the model, so the console's own colours are set for whatever
  // prints next.
  console_.set_colours(w->text_fg, w->text_bg);
}

void Windows::win_line(int row) {
  Impl::Window* w = impl_->current();
  if (!w) return;
  PointerHidden hidden(console_);
  // The row counts from 1 in the inner area. The two ends replace cells of the frame's sides; a
  // window with a blank border gets single lines.
  const BoxChars& b = w->border == 2 ? kDouble : kSingle;
  int r = w->row1 + row - 1;
  impl_->put(r, w->col1 - 1, b.tee_left, w->frame_fg, w->frame_bg);
  for (int c = w->col1; c <= w->col2; ++c) impl_->put(r, c, b.top, w->frame_fg, w->frame_bg);
  impl_->put(r, w->col2 + 1, b.tee_right, w->frame_fg, w->frame_bg);
  console_.set_colours(w->frame_fg, w->frame_bg);
}

void Windows::win_box(int row1, int col1, int row2, int col2) {
  Impl::Window* w = impl_->current();
  if (!w) return;
  PointerHidden hidden(console_);
  // Coordinates count from 1 in the inner area: in a window from row 6 and column 13, row 2 and
  // column 3 are screen row 7 and column 15. The inside of the box is left as it is.
  int top = w->row1 + row1 - 1, bottom = w->row1 + row2 - 1;
  int left = w->col1 + col1 - 1, right = w->col1 + col2 - 1;
  auto put = [&](int r, int c, std::uint8_t ch) { impl_->put(r, c, ch, w->frame_fg, w->frame_bg); };
  for (int c = left + 1; c < right; ++c) put(top, c, kSingle.top), put(bottom, c, kSingle.bottom);
  for (int r = top + 1; r < bottom; ++r) put(r, left, kSingle.left), put(r, right, kSingle.right);
  put(top, left, kSingle.tl), put(top, right, kSingle.tr);
  put(bottom, left, kSingle.bl), put(bottom, right, kSingle.br);
  console_.set_colours(w->frame_fg, w->frame_bg);
}

void Windows::draw_box(int row1, int col1, int row2, int col2, Colours colours,
                       std::string_view frame_chars, bool fill) {
  const int fg = colours.fg, bg = colours.bg;
  // At least one inside cell is required in each direction. Nothing saves the cells the box
  // covers, so the caller has to repaint them.
  if (col2 - col1 < 2 || row2 - row1 < 2 || col1 < 1 || row1 < 2 || col2 > 80 || row2 > 25) return;
  PointerHidden hidden(console_);
  const std::string_view standard = "\xDA\xC4\xBF\xB3 \xB3\xC0\xC4\xD9";  // ┌─┐│ │└─┘
  // Fewer than nine characters select the standard frame, since indexes 0 to 8 are read below.
  std::string_view f = frame_chars.size() < 9 ? standard : frame_chars;
  auto put = [&](int r, int c, char ch) {
    impl_->put(r, c, static_cast<std::uint8_t>(ch), fg, bg);
  };
  auto row_of = [&](int r, char l, char m, char rt) {
    put(r, col1, l);
    for (int c = col1 + 1; c < col2; ++c) put(r, c, m);
    put(r, col2, rt);
  };
  row_of(row1, f[0], f[1], f[2]);
  for (int r = row1 + 1; r < row2; ++r) {
    if (fill) {
      row_of(r, f[3], f[4], f[5]);
    } else {
      put(r, col1, f[3]);
      put(r, col2, f[5]);
    }
  }
  row_of(row2, f[6], f[7], f[8]);
  set_colours(console_, colours);
  console_.set_cursor(row1 + 1, col1 + 1);
}

void Windows::button_add(int number, int state, std::string_view text, int row1, int col1,
                         int /*row2*/, int /*col2*/, int /*kind*/) {
  Impl::Window* w = impl_->current();
  if (!w || impl_->buttons.size() >= kMaxButtons) return;
  PointerHidden hidden(console_);
  Impl::Button b;
  // The button belongs to the window that is current now and disappears when that window closes.
  b.owner = w->handle;
  b.number = number;
  b.state = state;
  b.text = std::string(text.substr(0, std::min(text.size(), kMaxButtonText)));
  b.row = w->row1 + row1 - 1;
  b.col = w->col1 + col1 - 1;
  impl_->draw_button(b);
  impl_->buttons.push_back(std::move(b));
}

// Returns the chosen button's number, from 1. 0 means that the box could not be shown, or that Esc
// was pressed and no label reads "cancel"; the caller cannot tell these apart. Labels count up to
// the first empty one, and without any there is a single OK.
int Windows::alert_box(int mode, std::string_view text, int row1, int col1, int row2, int col2,
                       std::string_view b1, std::string_view b2, std::string_view b3) {
  if (row1 < 2 || row2 > 25 || col1 < 1 || col2 > 80) return 0;
  std::vector<std::string_view> labels;
  if (b1.empty()) {
    labels = {"OK"};
  } else {
    labels = {b1};
    if (!b2.empty()) {
      labels.push_back(b2);
      if (!b3.empty()) labels.push_back(b3);
    }
  }
  int n = static_cast<int>(labels.size());
  int width = col2 - col1 + 1, height = row2 - row1 + 1;

  int slot = 0;
  // The lowest free handle is taken, so the box never replaces an open window.
  for (int h = 1; h <= kMaxWindows && slot == 0; ++h)
    if (!is_open(h)) slot = h;
  // A button takes its text plus 4 cells; 3 more for each, and 3 at the start, keep all n + 1 gaps
  // at least 3 wide. Labels of 7 and 9 characters need 3 + 14 + 16 = 33.
  int needed = 3, buttons_width = 0;
  for (auto l : labels) {
    needed += static_cast<int>(l.size()) + 7;
    buttons_width += static_cast<int>(l.size()) + 4;
  }
  if (slot == 0 || width < needed || height < 3) return 0;

  win_open(slot, {.row1 = row1, .col1 = col1, .row2 = row2, .col2 = col2, .border = 1});
  // A box that win_open refuses shows nothing and waits for nothing.
  if (!is_open(slot)) return 0;

  CursorState cursor = console_.model().cursor;
  console_.show_cursor(false);

  // Each bar ends a line, so a leading bar gives an empty first line, while one at the very end
  // adds nothing: "|A|B" prints an empty line, A and B.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) bar = text.size();
    win_print(mode, text.substr(start, bar - start));
    start = bar + 1;
  }
  win_line(height - 1);

  // The spare width is shared among n + 1 gaps, and the remainder falls to the right. Width 61
  // with labels of 7 and 9 gives (61 - 24) / 3 = 12, so the buttons start at window columns 13 and
  // 36.
  int gap = (width - buttons_width) / (n + 1);
  int col = 0;
  for (int k = 1; k <= n; ++k) {
    button_add(k, k == 1 ? 2 : 1, labels[k - 1], height, k * gap + col + 1, 0, 0, 1);
    col += static_cast<int>(labels[k - 1].size()) + 4;
  }

  auto focus_on = [&](int focus) {
    for (auto& b : impl_->buttons) {
      if (b.owner != slot) continue;
      b.state = b.number == focus ? 2 : 1;
      impl_->draw_button(b);
    }
  };
  int cancel = 0;
  // Case does not matter, and the last match wins. With labels in another language, Esc returns 0.
  for (int k = 1; k <= n; ++k) {
    std::string upper(labels[k - 1]);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "CANCEL") cancel = k;
  }

  int focus = 1;
  int chosen = -1;
  while (chosen < 0) {
    if (auto k = console_.read_key()) {
      if (k->is(key::Enter) || k->is(key::Space)) {
        chosen = focus;
      } else if (k->is(key::Esc)) {
        chosen = cancel;
      } else if (k->is(key::Tab)) {
        // The focus wraps both ways: of three buttons, Tab goes from 3 to 3 % 3 + 1 = 1, and
        // Shift+Tab from 1 to (1 + 3 - 2) % 3 + 1 = 3.
        focus_on(focus = focus % n + 1);
      } else if (k->is_scan(scan::ShiftTab)) {
        focus_on(focus = (focus + n - 2) % n + 1);
      }
      continue;
    }
    // Asked before the poll: if an event was waiting, the loop goes round again instead of
    // sleeping in wait_input, as more may be queued.
    bool mouse_waiting = console_.mouse_event_waiting();
    if (const auto* b = impl_->clicked(console_.mouse_poll())) {
      chosen = b->number;
      console_.end_held_press();  // the click acts once
    } else if (!mouse_waiting) {
      console_.wait_input();
    }
  }

  win_close(slot);
  // The cursor comes back as the caller had it, but the colours set while drawing are not restored
  // here.
  console_.model().cursor = cursor;
  return chosen;
}

void Windows::win_event_loop(int /*first_button*/, int /*first_field*/) {
  // Keys outside this list are read and dropped. Which key or button ended the wait is not
  // reported.
  auto ends_wait = [](Key k) {
    if (!k.is_extended())
      return k.ch == key::Enter || k.ch == key::Tab || k.ch == key::Esc || k.ch == key::Space;
    switch (k.scan) {
      case scan::ShiftTab:
      case scan::Up:
      case scan::Down:
      case scan::Left:
      case scan::Right:
      case scan::Home:
      case scan::End:
      case scan::PgUp:
      case scan::PgDn:
      case scan::F1:
      case scan::F2:
      case scan::F4:
      case scan::F5:
        return true;
      default:
        return false;
    }
  };
  for (;;) {
    if (auto k = console_.read_key()) {
      if (ends_wait(*k)) return;
      continue;
    }
    bool mouse_waiting = console_.mouse_event_waiting();
    if (impl_->clicked(console_.mouse_poll())) {
      console_.end_held_press();
      return;
    }
    if (!mouse_waiting) console_.wait_input();
  }
}

int Windows::show_message(std::string_view text) {
  // The 2 extra characters are the bar and the blank put before the text; the bar gives an empty
  // first line. A text of 20 gives length 22 and columns 18 to 40. Texts of 9 to 53 characters
  // fit: a shorter one leaves no room for the OK button, a longer one starts left of column 2, and
  // either way the result is 0 with nothing shown.
  int length = static_cast<int>(text.size()) + 2;
  int col = round_half_even(60 - length - 2, 2);  // (60 - L) / 2 - 1
  return alert_box(4, "| " + std::string(text), 8, col, 12, col + length, "", "", "");
}

void Windows::wait_mouse_release() {
  if (!console_.has_mouse()) return;
  for (;;) {
    bool mouse_waiting = console_.mouse_event_waiting();
    if (!console_.mouse_poll().left) return;
    // Queued mouse events are worked off first, since the release may be among them; only then
    // does a waiting key count. That key stays unread for the caller.
    if (mouse_waiting) continue;
    if (console_.key_waiting()) {
      // The release was lost: a key ends the press, so nothing acts on it later.
      console_.end_held_press();
      return;
    }
    console_.wait_input();
  }
}

}  // namespace velmor
