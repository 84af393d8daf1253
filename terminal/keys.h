#pragma once
#include <cstdint>

namespace velmor {

/// A key as the masks test it: an ordinary character (its code page 437 code)
/// or an extended key (character 0 and a scan code).
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;

  static constexpr Key character(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key extended(std::uint8_t s) { return Key{0, s}; }
  constexpr bool is_extended() const { return ch == 0; }
  constexpr bool is(std::uint8_t c) const { return ch == c && ch != 0; }
  constexpr bool is_scan(std::uint8_t s) const { return ch == 0 && scan == s; }
  friend constexpr bool operator==(Key, Key) = default;
};

namespace key {
inline constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
}  // namespace key

namespace scan {
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                              F8 = 66, F9 = 67, F10 = 68;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                              Down = 80, PgDn = 81, Ins = 82, Del = 83;
/// What any terminal key without a scan code of its own is delivered as.
inline constexpr std::uint8_t Unknown = 255;
}  // namespace scan

}  // namespace velmor
