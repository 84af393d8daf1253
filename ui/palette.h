#pragma once
#include "terminal/console.h"

namespace velmor {

/// A foreground (0 to 15) on a background (0 to 7), in the PC's colour numbers.
struct Colours {
  int fg = 7;
  int bg = 0;
  bool blink = false;
};

/// Every colour the screens use, named by what it is for. Nothing outside this page
/// names a colour by its number.
namespace palette {

/// The main screen: its frame, labels and legend, the trip fields not being typed in.
inline constexpr Colours kScreen{15, 1};
/// The trip field being typed in on the main screen.
inline constexpr Colours kCurrentTripField{0, 7};
/// Text and frame of the grey windows and message boxes; the rate mask's fields too.
inline constexpr Colours kWindowText{0, 7};
/// A field being typed in inside a window, and the black bands the fields stand on.
inline constexpr Colours kField{15, 0};
/// The change mask's window.
inline constexpr Colours kChangeWindow{0, 3};
/// The calculator's window and keys.
inline constexpr Colours kCalculator{0, 3};
/// The calculator's display, and its error text, which blinks.
inline constexpr Colours kCalculatorDisplay{15, 0};
inline constexpr Colours kCalculatorError{12, 0, true};
/// The cells a window's shadow falls on.
inline constexpr Colours kShadow{8, 0};
/// The screen the program leaves behind, cleared.
inline constexpr Colours kLeftBehind{7, 0};

/// A window's title and its default button: bright, or in the black of the text.
inline constexpr int kHighlight = 15;
inline constexpr int kPlainHighlight = 0;

}  // namespace palette

/// The console's current colours become these.
inline void set_colours(Console& con, Colours c) {
  con.set_colours(c.fg, c.bg, c.blink);
}

}  // namespace velmor
