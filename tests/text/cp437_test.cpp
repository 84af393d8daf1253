/*
 * Checks the conversion between code page 437 bytes, Unicode code points and UTF-8 in both
 * directions. The single-code functions are walked over the whole byte range first; chosen letters
 * and frames then pin the table to real characters, since a round trip alone would also pass with
 * two codes swapped. The remaining cases fix what happens to input that has no code or is not
 * valid UTF-8.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace velmor {
namespace {

TEST(Cp437, EveryCodeRoundTripsThroughUnicodeAndUtf8) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(code));
    // The insert fails on a code point already seen, so 256 successes mean the reverse lookup is
    // never ambiguous.
    EXPECT_TRUE(seen.insert(u).second)
        << "two codes share U+" << std::hex << static_cast<std::uint32_t>(u);
    EXPECT_EQ(unicode_to_cp437(u), code) << code;
    // Built with a length, so code 0 is a text of one byte and not an empty one.
    const std::string one(1, static_cast<char>(code));
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << code;
  }
}

TEST(Cp437, GermanLettersBoxDrawingAndPictures) {
  const struct {
    std::uint8_t code;
    const char* utf8;
  } cases[] = {
      {0x84, "ä"}, {0x94, "ö"},      {0x81, "ü"},    {0x8E, "Ä"}, {0x99, "Ö"},
      {0x9A, "Ü"}, {0xE1, "ß"},      {0xC9, "╔"},    {0xCD, "═"}, {0xBB, "╗"},
      {0xDA, "┌"}, {0xB3, "│"},      {0xDB, "█"},    {0xB0, "░"}, {0xF8, "°"},
      {0xE6, "µ"}, {0xFF, "\u00A0"}, {0x7F, "\x7F"}, {'A', "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(c.code))), c.utf8) << int(c.code);
    EXPECT_EQ(cp(c.utf8), std::string(1, static_cast<char>(c.code))) << c.utf8;
  }
  // The single-code lookup differs from the text conversion here: 0x7F gives U+2302, while the
  // table above expects the byte 0x7F to stay itself in UTF-8.
  EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');  // the screen shows controls as pictures
  EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(unicode_to_cp437(U'\u263A'), 0x01);
}

TEST(Cp437, Utf8WithoutACodeOrMalformedIsLeftOut) {
  // The expected literal is split because the e would otherwise be read as a further hex digit of
  // \xE1.
  EXPECT_EQ(cp("Straße"),
            "Stra\xE1"
            "e");
  EXPECT_EQ(cp("Müller O'Brien"), "M\x81ller O'Brien");
  EXPECT_EQ(cp("a€b"), "ab");                  // the euro sign has no code
  EXPECT_EQ(cp("a😀b"), "ab");                  // nor has anything beyond the first plane
  EXPECT_EQ(utf8_to_cp437("a\xC3"), "a");      // cut sequence
  // The lead byte alone is dropped; the byte that fails to continue it is read again as a
  // character of its own.
  EXPECT_EQ(utf8_to_cp437("a\xC3(b"), "a(b");  // bad continuation
  EXPECT_EQ(utf8_to_cp437("\xC0\xAF"
                          "x"),
            "x");  // overlong form
  EXPECT_EQ(utf8_to_cp437("\xED\xA0\x80"
                          "x"),
            "x");  // surrogate
  EXPECT_EQ(utf8_to_cp437("\xFF"), "");
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());
}

TEST(Cp437, AUtf8TextHasACharacterForEachCodePoint) {
  // Characters are counted whether or not they have a code: the emoji counts as one here, though
  // the conversion drops it.
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0}, {"abc", 3}, {"Straße", 6}, {"„velmor“", 8}, {"a😀b", 3}, {"═", 1},
  };
  for (const auto& [utf8, characters] : cases) EXPECT_EQ(utf8_characters(utf8), characters) << utf8;
}

}  // namespace
}  // namespace velmor
