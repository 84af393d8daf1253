#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "terminal/screen_model.h"

namespace velmor {

/// What a terminal description offers for drawing. Strings are empty where the
/// terminal has none; parametrised ones are terminfo format strings.
struct TerminalCaps {
  enum class Colours { None, Eight, Sixteen };
  Colours colours = Colours::None;
  bool am = false;    ///< writing the last column wraps
  bool xenl = false;  ///< ... only with the next character
  bool bce = false;   ///< erasing fills with the current background
  bool msgr = false;  ///< the cursor may move with bold, blink or reverse on
  int ncv = 0;        ///< attributes that do not combine with colours (curses bits)
  std::string cup, hpa, vpa, home, cr, cub1, cuf1, cuu1, cub, cuf, cuu, cud;
  std::string cud1;  ///< empty where the terminal's line feed also returns the carriage
  std::string clear, el, ech;
  std::string sgr0, op, bold, blink, rev, setaf, setab, setf, setb, smacs, rmacs;
  std::string civis, cnorm, smam, rmam, ich, ich1;
  std::string set_shape;  ///< Ss: DECSCUSR

  /// Every string with its terminfo name.
  template <class F>
  void each_string(F&& f) {
    const std::pair<const char*, std::string*> strings[] = {
        {"cup", &cup},     {"hpa", &hpa},      {"vpa", &vpa},     {"home", &home},
        {"cr", &cr},       {"cub1", &cub1},    {"cuf1", &cuf1},   {"cuu1", &cuu1},
        {"cub", &cub},     {"cuf", &cuf},      {"cuu", &cuu},     {"cud", &cud},
        {"clear", &clear}, {"el", &el},        {"ech", &ech},     {"sgr0", &sgr0},
        {"op", &op},       {"bold", &bold},    {"blink", &blink}, {"rev", &rev},
        {"setaf", &setaf}, {"setab", &setab},  {"setf", &setf},   {"setb", &setb},
        {"smacs", &smacs}, {"rmacs", &rmacs},  {"civis", &civis}, {"cnorm", &cnorm},
        {"smam", &smam},   {"rmam", &rmam},    {"ich", &ich},     {"ich1", &ich1},
        {"cud1", &cud1},   {"Ss", &set_shape},
    };
    for (const auto& [name, value] : strings) f(name, *value);
  }
};

/// A terminfo string without its padding ("$<5>"): a pseudo-terminal needs no delays.
std::string without_padding(std::string_view cap);

/// How one character reaches the terminal: its bytes in the terminal's encoding, and
/// whether they are drawn in the line-drawing character set.
struct Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  bool line_drawing = false;
  std::string_view text() const { return {bytes.data(), size}; }
  static Glyph of(std::string_view text, bool line_drawing = false);
};

/// The output half of the real terminal: turns screen models into the bytes that make
/// the terminal show them. It remembers what the terminal shows, its attributes and
/// where its cursor is, and sends only the difference: the cheapest cursor move, the
/// attributes that change, erasing for runs of blanks. It never resets the terminal
/// between updates, so a key typed into a field costs the character itself.
///
/// The model is drawn at the terminal's top left; a larger terminal is blank (7 on 0)
/// around it. The bytes collect in pending() until the caller writes them.
class TerminalWriter {
 public:
  /// glyphs: one per code page 437 code.
  TerminalWriter(TerminalCaps caps, const std::array<Glyph, 256>& glyphs, int rows, int cols);
  // The filled-in strings it keeps refer to its own capabilities: it stays where it is made.
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  /// The terminal's size changed: what it shows is unknown until the next draw.
  void resize(int rows, int cols);
  /// What the terminal shows is unknown (the next draw repaints it whole).
  void forget_screen();
  void draw(const ScreenModel& model);
  /// Clears the terminal and shows one line at its top left, the cursor hidden.
  void show_line(const std::vector<Glyph>& line);
  /// Normal attributes and a visible cursor, for giving the terminal back.
  void restore();
  /// Bytes that go out in order with the drawing (mouse modes, ...).
  void append(std::string_view bytes) { out_ += bytes; }
  /// A cursor shape was set, which the terminal keeps unless it is reset.
  bool shape_set() const { return shape_ >= 0; }

  const std::string& pending() const { return out_; }
  void clear_pending() { out_.clear(); }

 private:
  /// The attributes the terminal draws with. Colours are terminal colour numbers,
  /// -1 for the terminal's own default.
  struct Pen {
    short fg = -1;
    short bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  Pen pen_for(const Cell& cell) const;
  bool erase_fills(const Pen& pen) const;
  bool erasable(const Cell& cell) const;
  void set_pen(const Pen& pen);
  void set_line_drawing(bool on);
  /// A parametrised capability filled in (empty when the terminal has none). Kept once
  /// made: the same moves, colours and erases recur, and terminfo's interpreter costs
  /// many times the bytes it makes.
  const std::string& filled(const std::string& cap, int a, int b = 0);
  /// Takes for best the shorter of by_n for n and by_one n times, where shorter.
  void consider_steps(std::string& best, const std::string& by_n, const std::string& by_one, int n);
  /// The cheapest move from one cell to another (1-based; 0 where not known).
  std::string move_sequence(int from_row, int from_col, int row, int col);
  /// Where drawing goes after a cell: the next one the terminal shows otherwise, else
  /// the cursor; (0, 0) for nowhere.
  std::pair<int, int> next_stop(const ScreenModel& model, int row, int col) const;
  void go_to(int row, int col);
  void put(int row, int col, const Glyph& glyph, const Pen& pen);
  void put_bottom_right(const Glyph& glyph, const Pen& pen);
  void write_glyph(int col, const Glyph& glyph);
  bool erase_run(const ScreenModel& model, int row, int& col);
  void clear_screen(const ScreenModel* model);
  void place_cursor(const CursorState& cursor);
  /// What the terminal shows at a cell of its own (outside the model: a 7 on 0 blank).
  std::optional<std::pair<Glyph, Pen>> shown_at(int row, int col) const;

  TerminalCaps caps_;
  std::array<Glyph, 256> glyphs_;
  int rows_, cols_;

  ScreenModel shown_;  // what the terminal shows of the model
  bool shown_valid_ = false;
  Pen pen_;
  bool pen_known_ = false;
  bool line_drawing_ = false;
  bool sgr0_ends_line_drawing_ = true;
  int row_ = 0, col_ = 0;  // the terminal's cursor, 1-based; 0 when not known
  int visibility_ = -1;
  int shape_ = -1;
  std::string out_;

  struct FilledKey {
    const std::string* cap;
    int a, b;
    friend bool operator==(const FilledKey&, const FilledKey&) = default;
  };
  struct FilledHash {
    std::size_t operator()(const FilledKey& k) const {
      return std::hash<const void*>()(k.cap) ^ (static_cast<std::size_t>(k.a) * 0x9E3779B1u +
                                                static_cast<std::size_t>(k.b) * 0x85EBCA77u);
    }
  };
  std::unordered_map<FilledKey, std::string, FilledHash> filled_;
};

}  // namespace velmor
