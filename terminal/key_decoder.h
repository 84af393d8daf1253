#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal.h"

namespace velmor {

/// The bytes a terminal sends for one key, and the key the program reads it as.
struct KeySequence {
  std::string bytes;
  Key key;
};

/// The key sequences a terminal description names. `capability` gives the string of a
/// terminfo name, empty where the description has none. The function keys, the cursor
/// block, Ins and Del, Shift+Tab, keypad Enter and Backspace are read as the keys they
/// are (the keypad's corners as Home, PgUp, End and PgDn, printed on them); every other
/// name in `other_keys` is read as an unknown extended key.
std::vector<KeySequence> described_key_sequences(
    const std::function<std::string(const char* name)>& capability,
    std::span<const char* const> other_keys);

/// Turns the bytes a terminal sends into keys and mouse events, byte by byte, so that
/// nothing a terminal sends can take the keys after it with it: a byte that is not
/// UTF-8 (a Latin-1 letter from a terminal set up for another code set) is left out
/// alone, and decoding goes on with the next byte.
///
/// Enter is CR or LF, Backspace DEL or BS, whatever the description says. Characters
/// come as their code page 437 codes; one without a code is left out. An Esc is Esc
/// only when nothing follows it within the Esc delay: an Esc with further bytes (a
/// sequence not in the table, Alt+letter) is one unknown extended key. Mouse reports in
/// the SGR and the old X10 encoding become mouse events of buttons 1 and 3.
///
/// The decoder knows no time: the caller waits for the Esc delay while bytes wait
/// (incomplete()) and says when no more came (timed_out()).
class KeyDecoder {
 public:
  /// sequences: the terminal's keys; where two share their bytes, the first counts.
  explicit KeyDecoder(const std::vector<KeySequence>& sequences);

  /// Decodes what the bytes complete; the start of a sequence waits for its rest.
  void feed(std::string_view bytes);
  /// No more bytes came within the Esc delay: what waits is decoded as it stands.
  void timed_out();
  /// Bytes wait for the rest of a sequence.
  bool incomplete() const { return !bytes_.empty(); }

  bool has_events() const { return !events_.empty(); }
  /// The oldest event decoded and not yet taken.
  std::optional<InputEvent> next();

 private:
  struct Decoded;
  Decoded decode_at(std::string_view s, bool final) const;
  Decoded decode_escape(std::string_view s, bool final, bool alt_allowed) const;
  Decoded decode_character(std::string_view s, bool final) const;
  static Decoded sgr_report(std::string_view s, bool final);
  static Decoded x10_report(std::string_view s, bool final);
  void decode(bool final);

  std::optional<Key> single_byte_[256];   // sequences of one byte
  std::vector<KeySequence> escape_keys_;  // sequences that start with Esc
  std::string bytes_;                     // not decoded yet
  std::deque<InputEvent> events_;
};

}  // namespace velmor
