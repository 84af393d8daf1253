#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

// Inside the program every text is code page 437, one byte per character; these
// conversions are used only where text leaves or enters it (terminal, database).

char32_t cp437_to_unicode(std::uint8_t code);
/// A control code (below 32, and DEL): a command to a printer or a terminal, which no
/// stored text may pass on as it stands.
constexpr bool is_control_code(char32_t code) {
  return code < 0x20 || code == 0x7F;
}
/// The code page 437 code of a Unicode character, or nothing when it has none.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

/// The UTF-8 bytes of one Unicode character.
std::string utf8_of(char32_t code_point);
/// How many bytes a UTF-8 character that starts with this byte has; 0 for a byte that
/// starts none (a continuation byte, 0xF8 and above).
std::size_t utf8_length(unsigned char lead);
/// The characters of a UTF-8 text, as many columns as a terminal gives it: each code point
/// once, however many bytes it takes.
std::size_t utf8_characters(std::string_view utf8);

/// The text with each byte that is no part of a well-formed UTF-8 character (a stray
/// continuation byte, an overlong form, a surrogate, a cut-off sequence, 0xF8 and above)
/// as U+FFFD; well-formed characters, controls among them, stay as they are.
std::string well_formed_utf8(std::string_view text);

std::string cp437_to_utf8(std::string_view cp437);
/// Characters without a code page 437 code, and malformed UTF-8, are left out.
std::string utf8_to_cp437(std::string_view utf8);

/// Code page 437 text from a UTF-8 literal, for the program's own German texts.
inline std::string cp(std::string_view utf8) {
  return utf8_to_cp437(utf8);
}

}  // namespace velmor
