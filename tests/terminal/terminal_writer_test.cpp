#include "terminal/terminal_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>

#include "text/cp437.h"

namespace velmor {
namespace {

// Terminal descriptions as terminfo has them, the ones that differ in what matters
// here: colours, erasing, the bottom-right cell, line drawing, cursor motions.
TerminalCaps xterm_256color() {
  TerminalCaps c;
  c.colours = TerminalCaps::Colours::Sixteen;
  c.am = c.xenl = c.bce = c.msgr = true;
  c.cup = "\033[%i%p1%d;%p2%dH";
  c.hpa = "\033[%i%p1%dG";
  c.vpa = "\033[%i%p1%dd";
  c.home = "\033[H";
  c.cr = "\r";
  c.cub1 = "\b";
  c.cuf1 = "\033[C";
  c.cuu1 = "\033[A";
  c.cub = "\033[%p1%dD";
  c.cuf = "\033[%p1%dC";
  c.cuu = "\033[%p1%dA";
  c.cud = "\033[%p1%dB";
  c.clear = "\033[H\033[2J";
  c.el = "\033[K";
  c.ech = "\033[%p1%dX";
  c.sgr0 = "\033(B\033[m";
  c.op = "\033[39;49m";
  c.bold = "\033[1m";
  c.blink = "\033[5m";
  c.rev = "\033[7m";
  c.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.smacs = "\033(0";
  c.rmacs = "\033(B";
  c.civis = "\033[?25l";
  c.cnorm = "\033[?12l\033[?25h";
  c.smam = "\033[?7h";
  c.rmam = "\033[?7l";
  c.ich = "\033[%p1%d@";
  c.set_shape = "\033[%p1%d q";
  return c;
}

TerminalCaps xterm_8() {
  TerminalCaps c = xterm_256color();
  c.colours = TerminalCaps::Colours::Eight;
  c.setaf = "\033[3%p1%dm";
  c.setab = "\033[4%p1%dm";
  return c;
}

// No erasing in colour, no margin switch, shifted line drawing.
TerminalCaps screen() {
  TerminalCaps c = xterm_8();
  c.bce = false;
  c.ech.clear();
  c.smam.clear();
  c.rmam.clear();
  c.set_shape.clear();
  c.sgr0 = "\033[m\017";
  // Assigned, not = "\016": a false -Wrestrict of GCC 12 at -O3 (its bug 105329).
  c.smacs.assign(1, '\016');
  c.rmacs.assign(1, '\017');
  c.clear = "\033[H\033[J";
  return c;
}

// Writing the bottom-right cell would scroll: it is inserted.
TerminalCaps ansi() {
  TerminalCaps c = screen();
  c.xenl = false;
  c.cub1 = "\033[D";
  c.sgr0 = "\033[0;10m";
  c.vpa.clear();
  return c;
}

// No colours: bright is bold, a grey background reverse.
TerminalCaps vt100() {
  TerminalCaps c = xterm_256color();
  c.colours = TerminalCaps::Colours::None;
  c.bce = false;
  c.hpa.clear();
  c.vpa.clear();
  c.ech.clear();
  c.setaf.clear();
  c.setab.clear();
  c.sgr0 = "\033[m\017$<2>";
  c.cup = "\033[%i%p1%d;%p2%dH$<5>";
  c.ich.clear();
  c.set_shape.clear();
  return c;
}

/// As the real terminal has them in a UTF-8 locale.
std::array<Glyph, 256> utf8_glyphs() {
  std::array<Glyph, 256> g;
  for (int code = 0; code < 256; ++code) {
    char32_t u = code == 0 ? U' ' : cp437_to_unicode(static_cast<std::uint8_t>(code));
    g[code] = Glyph::of(utf8_of(u < 0x20 || u == 0x7F ? U' ' : u));
  }
  return g;
}

std::string escaped(const std::string& s) {
  std::string r;
  for (char c : s) r += c == '\033' ? std::string("\\E") : std::string(1, c);
  return r;
}

/// A main-screen-like model: white on blue, one field in black on grey at 6,18.
ScreenModel field_screen() {
  ScreenModel m;
  m.cells.fill(Cell{' ', 15, 1});
  for (int col = 18; col < 22; ++col) m.at(6, col) = Cell{' ', 0, 7};
  m.cursor = CursorState{6, 18, true, 7, 8};
  return m;
}

/// White on blue, the cursor hidden.
ScreenModel plain_screen() {
  ScreenModel m;
  m.cells.fill(Cell{' ', 15, 1});
  m.cursor.visible = false;
  return m;
}

struct Drawn {
  TerminalWriter writer;
  explicit Drawn(TerminalCaps caps, const ScreenModel& first, int rows = kRows, int cols = kCols)
      : writer(std::move(caps), utf8_glyphs(), rows, cols) {
    writer.draw(first);
    writer.clear_pending();
  }
  std::string draw(const ScreenModel& m) {
    writer.draw(m);
    std::string out = writer.pending();
    writer.clear_pending();
    return out;
  }
};

TEST(TerminalWriter, ATypedCharacterCostsItselfAndNothingIsResetBetweenUpdates) {
  ScreenModel m = field_screen();
  Drawn d(xterm_256color(), m);
  std::vector<std::string> sent;
  for (char c : std::string("0193")) {
    m.at(6, m.cursor.col) = Cell{static_cast<std::uint8_t>(c), 0, 7};
    if (m.cursor.col < 21) ++m.cursor.col;
    sent.push_back(d.draw(m));
  }
  EXPECT_EQ(sent[0], "0");  // the field's colours are the terminal's already
  EXPECT_EQ(sent[1], "1");
  EXPECT_EQ(sent[2], "9");
  EXPECT_EQ(sent[3], "3\b");  // the cursor stays in the field's last cell
  // Leaving the field: its text in the screen's colours, the next field highlighted.
  for (int col = 18; col < 22; ++col) m.at(6, col).fg = 15, m.at(6, col).bg = 1;
  for (int col = 18; col < 43; ++col) m.at(8, col) = Cell{' ', 0, 7};
  m.cursor = CursorState{8, 18, true, 7, 8};
  EXPECT_EQ(escaped(d.draw(m)), "\b\b\b\\E[97;44m0193\\E[8;18H\\E[30;47m\\E[25X");
  EXPECT_EQ(d.draw(m), "");  // nothing changed, nothing sent
}

TEST(TerminalWriter, CursorMovesTakeTheCheapestForm) {
  struct Case {
    int from_row, from_col, to_row, to_col;
    const char* sent;
    bool line_feeds = false;  ///< the driver leaves a line feed alone: one row down
  } cases[] = {
      {6, 21, 6, 18, "\b\b\b"},
      {6, 60, 6, 5, "\\E[5G"},
      {6, 60, 6, 1, "\r"},
      {6, 18, 10, 18, "\\E[4B"},
      {20, 18, 6, 18, "\\E[6d"},
      {6, 18, 20, 30, "\\E[20;30H"},
      {20, 40, 1, 1, "\\E[H"},
      {6, 30, 7, 29, "\\E[7d\b"},
      {6, 30, 16, 3, "\\E[16;3H"},
      // From a row of the screen to another a line feed never scrolls.
      {6, 18, 8, 18, "\n\n", true},
      {6, 18, 9, 18, "\n\n\n", true},
      {6, 18, 7, 22, "\n\\E[4C", true},
      {6, 18, 16, 18, "\\E[16d", true},
      {20, 18, 25, 18, "\\E[5B", true},
      {20, 18, 23, 15, "\n\n\n\b\b\b", true},
  };
  for (const Case& c : cases) {
    TerminalCaps caps = xterm_256color();
    // Assigned, not = "\n": a false -Wrestrict of GCC 12 at -O3 (its bug 105329).
    if (c.line_feeds) caps.cud1.assign(1, '\n');
    ScreenModel m = field_screen();
    m.cursor.row = c.from_row, m.cursor.col = c.from_col;
    Drawn d(caps, m);
    m.cursor.row = c.to_row, m.cursor.col = c.to_col;
    EXPECT_EQ(escaped(d.draw(m)), c.sent) << c.from_row << "," << c.from_col << " to " << c.to_row
                                          << "," << c.to_col << (c.line_feeds ? " by LF" : "");
  }
}

// One writer through many moves: the strings it fills in are kept, each for its own
// capability and parameters.
TEST(TerminalWriter, MovesOneAfterAnotherEachTakeTheirOwnNumbers) {
  struct Step {
    int row, col;
    const char* sent;
  } steps[] = {
      {12, 18, "\\E[6B"},   {15, 18, "\\E[3B"},  {12, 18, "\\E[3A"},     {15, 18, "\\E[3B"},
      {15, 60, "\\E[60G"},  {15, 57, "\b\b\b"},  {15, 60, "\\E[3C"},     {12, 57, "\\E[3A\b\b\b"},
      {16, 5, "\\E[16;5H"}, {6, 5, "\\E[6d"},    {16, 60, "\\E[16;60H"}, {6, 60, "\\E[6d"},
      {16, 5, "\\E[16;5H"}, {16, 60, "\\E[60G"}, {6, 5, "\\E[6;5H"},
  };
  ScreenModel m = field_screen();
  m.cursor.row = 6, m.cursor.col = 18;
  Drawn d(xterm_256color(), m);
  for (const Step& step : steps) {
    m.cursor.row = step.row, m.cursor.col = step.col;
    EXPECT_EQ(escaped(d.draw(m)), step.sent) << step.row << "," << step.col;
  }
}

TEST(TerminalWriter, BlanksAreErasedOnlyWhereErasingFillsTheBackground) {
  struct Case {
    const char* terminal;
    TerminalCaps caps;
    int first_col, last_col, fg;
    const char* sent;
  } cases[] = {
      {"xterm-256color", xterm_256color(), 18, 47, 0, "\\E[6;18H\\E[30;47m\\E[30X"},
      {"xterm-256color", xterm_256color(), 50, 80, 0, "\\E[6;50H\\E[30;47m\\E[K"},
      {"xterm-256color", xterm_256color(), 18, 19, 0, "\\E[6;18H\\E[30;47m  "},
      // A bright blank is bold with eight colours: erasing would lose the bold.
      {"xterm", xterm_8(), 18, 27, 15, "\\E[6;18H\\E[47m          "},
      {"screen", screen(), 18, 27, 0, "\\E[6;18H\\E[m\017\\E[30;47m          "},
  };
  for (const Case& c : cases) {
    ScreenModel m = plain_screen();
    Drawn d(c.caps, m);
    for (int col = c.first_col; col <= c.last_col; ++col)
      m.at(6, col) = Cell{' ', static_cast<std::uint8_t>(c.fg), 7};
    // The pen is known to be the clear's; the second draw changes it.
    EXPECT_EQ(escaped(d.draw(m)), c.sent) << c.terminal << " " << c.first_col;
  }
}

// Enter on an empty field: it takes the screen's colours again, the next one the
// field's. Erasing leaves the cursor where the run began, closer to the next field and
// to the cursor than writing the blanks would.
TEST(TerminalWriter, BlanksAreErasedWhereTheMoveAfterThemCostsLess) {
  ScreenModel m = field_screen();
  m.at(6, 30) = Cell{'x', 15, 1};
  Drawn d(xterm_256color(), m);
  for (int col = 18; col < 22; ++col) {
    m.at(6, col) = Cell{' ', 15, 1};
    m.at(8, col) = Cell{' ', 0, 7};
  }
  m.cursor.row = 8;
  EXPECT_EQ(escaped(d.draw(m)), "\\E[4X\\E[8d\\E[30;47m\\E[4X");
}

TEST(TerminalWriter, TheBottomRightCellIsWrittenWithoutScrolling) {
  struct Case {
    const char* terminal;
    TerminalCaps caps;
    const char* sent;
  } cases[] = {
      {"xterm-256color", xterm_256color(), "\\E[25;80H\\E[?7lX\\E[?7h"},
      {"screen", screen(), "\\E[25;80HX"},  // the wrap waits for the next character
      {"ansi", ansi(), "\\E[DX\\E[D\\E[1@ "},
  };
  for (const Case& c : cases) {
    ScreenModel m = plain_screen();
    Drawn d(c.caps, m);
    m.at(25, 80).ch = 'X';
    EXPECT_EQ(escaped(d.draw(m)), c.sent) << c.terminal;
  }
}

TEST(TerminalWriter, BlinkAndBoldAreSwitchedOffByAResetAndTheColoursSetAgain) {
  ScreenModel m = field_screen();
  m.cursor.visible = false;
  Drawn d(xterm_256color(), m);
  m.at(3, 5) = Cell{'E', 15, 4, true};
  EXPECT_EQ(escaped(d.draw(m)), "\\E[3;5H\\E[5;97;41mE");
  m.at(3, 6) = Cell{'r', 15, 4, false};
  EXPECT_EQ(escaped(d.draw(m)), "\\E(B\\E[0;97;41mr");
}

TEST(TerminalWriter, LineDrawingIsSwitchedAroundItsCharacters) {
  std::array<Glyph, 256> glyphs = utf8_glyphs();
  glyphs[0xC4] = Glyph::of("q", true);
  TerminalWriter w(screen(), glyphs, kRows, kCols);
  ScreenModel m = field_screen();
  m.cursor.visible = false;
  w.draw(m);
  w.clear_pending();
  m.at(3, 5) = Cell{0xC4, 15, 1};
  m.at(3, 6) = Cell{0xC4, 15, 1};
  m.at(3, 7) = Cell{'a', 15, 1};
  w.draw(m);
  EXPECT_EQ(escaped(w.pending()), "\\E[3;5H\016qq\017a");
}

TEST(TerminalWriter, PaddingIsNeverSent) {
  EXPECT_EQ(without_padding("\033[K$<3>"), "\033[K");
  EXPECT_EQ(without_padding("\033[%i%p1%d;%p2%dH$<5*/>"), "\033[%i%p1%d;%p2%dH");
  EXPECT_EQ(without_padding("$5"), "$5");
}

// --- What a real terminal emulator makes of the bytes ---------------------------------

constexpr int kPaletteOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Emulator {
  VTerm* vt;
  VTermScreen* screen;
  bool cursor_visible = true;
  Emulator(int rows, int cols) : vt(vterm_new(rows, cols)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, &Emulator::prop, nullptr, nullptr, nullptr, nullptr,
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  static int prop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<Emulator*>(user)->cursor_visible = value->boolean;
    return 1;
  }
  void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  void resize(int rows, int cols) { vterm_set_size(vt, rows, cols); }

  /// The cell as text, palette foreground (bold as bright), background and blink.
  std::tuple<std::string, int, int, bool> at(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &c);
    std::string text;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
      text += utf8_of(c.chars[i]);
    // Assigned, not = " ": a false -Wrestrict of GCC 12 at -O3 (its bug 105329).
    if (text.empty()) text.assign(1, ' ');
    auto number = [](const VTermColor& colour, bool fg, bool bold) {
      int n = (fg ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
                  ? (fg ? 7 : 0)
                  : kPaletteOf[colour.indexed.idx & 7] + (colour.indexed.idx & 8);
      return fg && bold && n < 8 ? n + 8 : n;
    };
    return {text, number(c.fg, true, c.attrs.bold), number(c.bg, false, false), c.attrs.blink != 0};
  }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return {pos.row + 1, pos.col + 1};
  }
};

std::tuple<std::string, int, int, bool> expected(const Cell& c) {
  static const std::array<Glyph, 256> glyphs = utf8_glyphs();
  return {std::string(glyphs[c.ch].text()), c.fg, c.bg, c.blink};
}

/// Random changes of the kinds the masks make: fields typed, windows opened over the
/// screen, blinking messages, the cursor moved, shown and hidden, the screen cleared.
void change(ScreenModel& m, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const std::uint8_t kChars[] = {' ',  ' ',  ' ',  0,    'A',  'z',  '0', 0x81, 0x94,
                                        0xCD, 0xBA, 0xC4, 0xB3, 0xDB, 0xB0, '"', '-',  '.'};
  Cell cell{kChars[pick(0, sizeof kChars - 1)], static_cast<std::uint8_t>(pick(0, 15)),
            static_cast<std::uint8_t>(pick(0, 7)), pick(0, 9) == 0};
  switch (pick(0, 9)) {
    case 0:
      m.cells.fill(cell);
      break;
    case 1:
    case 2: {  // a window
      int r1 = pick(1, kRows), c1 = pick(1, kCols), r2 = pick(r1, kRows), c2 = pick(c1, kCols);
      for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) m.at(r, c) = cell;
      break;
    }
    case 3:
    case 4:
    case 5: {  // text typed or printed
      int r = pick(1, kRows), c = pick(1, kCols), n = pick(1, 12);
      for (int i = 0; i < n && c + i <= kCols; ++i) {
        cell.ch = kChars[pick(0, sizeof kChars - 1)];
        m.at(r, c + i) = cell;
      }
      m.cursor.row = r, m.cursor.col = std::min(c + n, kCols);
      break;
    }
    case 6:
      m.at(kRows, kCols) = cell;
      break;
    default:
      m.cursor =
          CursorState{pick(1, kRows), pick(1, kCols), pick(0, 3) != 0, pick(0, 1) ? 7 : 0, 8};
      break;
  }
}

TEST(TerminalWriter, AnEmulatorShowsEveryModelCellForCellThroughEveryDescription) {
  struct Case {
    const char* terminal;
    TerminalCaps caps;
    bool colours;
  } cases[] = {
      {"xterm-256color", xterm_256color(), true},
      {"xterm", xterm_8(), true},
      {"screen", screen(), true},
      {"ansi", ansi(), true},
      {"vt100", vt100(), false},
  };
  for (const Case& c : cases) {
    // Drawn at 80 x 25, in a larger terminal after a resize, and at 80 x 25 again.
    std::mt19937 rng(7);
    int rows = kRows, cols = kCols;
    Emulator vt(rows, cols);
    TerminalWriter w(c.caps, utf8_glyphs(), rows, cols);
    ScreenModel m = field_screen();
    for (int step = 0; step < 300; ++step) {
      if (step == 100 || step == 200) {
        rows = step == 100 ? 30 : kRows, cols = step == 100 ? 100 : kCols;
        vt.resize(rows, cols);
        w.resize(rows, cols);
      }
      const int changes = std::uniform_int_distribution<int>(1, 3)(rng);
      for (int i = 0; i < changes; ++i) change(m, rng);
      w.draw(m);
      vt.feed(w.pending());
      w.clear_pending();
      for (int r = 1; r <= rows; ++r)
        for (int col = 1; col <= cols; ++col) {
          auto want = r <= kRows && col <= kCols ? expected(m.at(r, col)) : expected(Cell{});
          auto shown = vt.at(r, col);
          if (!c.colours)
            std::get<1>(want) = std::get<1>(shown), std::get<2>(want) = std::get<2>(shown);
          ASSERT_EQ(shown, want) << c.terminal << " " << rows << "x" << cols << " step " << step
                                 << " at " << r << "," << col;
        }
      ASSERT_EQ(vt.cursor_visible, m.cursor.visible) << c.terminal << " step " << step;
      if (m.cursor.visible) {
        ASSERT_EQ(vt.cursor(), (std::pair{m.cursor.row, m.cursor.col}))
            << c.terminal << " step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace velmor
