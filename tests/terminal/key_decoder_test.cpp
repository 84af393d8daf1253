/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the keys and mouse events that come out
 * with the expected ones. A decoder is built from a map of terminfo names to sequences, bytes go
 * in through feed, and take_all drains the finished events. Bytes that could still grow into
 * something longer stay inside until more arrive or timed_out ends the wait. Both sides of a
 * comparison are turned into text by listed, so a failure prints readable events.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/joined.h"

namespace velmor {
namespace {

// The keys of xterm's terminal description, as terminfo has them.
const std::map<std::string, std::string> kXterm = {
    {"kf1", "\033OP"},    {"kf2", "\033OQ"},    {"kf3", "\033OR"},    {"kf4", "\033OS"},
    {"kf5", "\033[15~"},  {"kf6", "\033[17~"},  {"kf7", "\033[18~"},  {"kf8", "\033[19~"},
    {"kf9", "\033[20~"},  {"kf10", "\033[21~"}, {"kf11", "\033[23~"}, {"kf12", "\033[24~"},
    {"khome", "\033OH"},  {"kend", "\033OF"},   {"kcuu1", "\033OA"},  {"kcud1", "\033OB"},
    {"kcub1", "\033OD"},  {"kcuf1", "\033OC"},  {"kpp", "\033[5~"},   {"knp", "\033[6~"},
    {"kich1", "\033[2~"}, {"kdch1", "\033[3~"}, {"kcbt", "\033[Z"},   {"kent", "\033OM"},
    {"kbs", "\177"},      {"ka1", "\033Ow"},    {"ka3", "\033Oy"},    {"kb2", "\033Ou"},
    {"kc1", "\033Oq"},    {"kc3", "\033Os"},    {"kmous", "\033[<"},  {"kf13", "\033[1;2P"},
};
// Names handed over besides the keys that have a code. The tests expect the function keys and kb2
// listed here to give scan::Unknown, while reports starting with the kmous sequence still decode
// as mouse events.
const char* const kOtherKeys[] = {"kf11", "kf12", "kb2", "kf13", "kmous"};

KeyDecoder decoder_for(const std::map<std::string, std::string>& description) {
  auto capability = [&](const char* name) {
    auto it = description.find(name);
    // A name the description lacks yields an empty string, so a test can list just the keys it
    // needs, as the five-entry Linux console map does.
    return it == description.end() ? std::string() : it->second;
  };
  return KeyDecoder(described_key_sequences(capability, kOtherKeys));
}

std::string describe(const InputEvent& e) {
  // Extended keys and characters get different words, so a scan code and a character with the same
  // number never compare equal.
  if (const Key* k = std::get_if<Key>(&e))
    return k->is_extended() ? "scan " + std::to_string(k->scan) : "char " + std::to_string(k->ch);
  const MouseEvent& m = std::get<MouseEvent>(e);
  const char* kind = m.kind == MouseEvent::Kind::Press ? "press" : "release";
  return std::string(kind) + " " + std::to_string(m.button) + " at " + std::to_string(m.row) + "," +
         std::to_string(m.col);
}

// Joins the events into one string, such as "[press 1 at 7,52] ", so that one comparison covers
// their number, order and content. No events give an empty string.
std::string listed(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) s += testing::joined('[', describe(e), "] ");
  return s;
}

// Empties the decoder of finished events only: the start of an unfinished sequence stays in it and
// can be completed by the next feed.
std::vector<InputEvent> take_all(KeyDecoder& d) {
  std::vector<InputEvent> events;
  while (auto e = d.next()) events.push_back(*e);
  return events;
}

InputEvent ch(std::uint8_t c) {
  return Key::character(c);
}
InputEvent ext(std::uint8_t s) {
  return Key::extended(s);
}
const InputEvent kEscKey = Key::character(key::Esc);
// One such event stands for a whole unrecognised sequence, however many bytes it has, so that its
// letters are not taken for typed text.
const InputEvent kUnknown = Key::extended(scan::Unknown);
// Row comes before column here, the reverse of the order in a mouse report: "\033[<0;52;7M" is
// press(1, 7, 52).
InputEvent press(int button, int row, int col) {
  return MouseEvent{MouseEvent::Kind::Press, button, row, col};
}
InputEvent release(int button, int row, int col) {
  return MouseEvent{MouseEvent::Kind::Release, button, row, col};
}

TEST(KeyDecoder, EveryKeyOfTheDescriptionIsReadAsItsKey) {
  struct Case {
    std::string bytes;
    InputEvent want;
  };
  const Case cases[] = {
      {"\033OP", ext(scan::F1)},
      {"\033OQ", ext(scan::F2)},
      {"\033OR", ext(scan::F3)},
      {"\033OS", ext(scan::F4)},
      {"\033[15~", ext(scan::F5)},
      {"\033[17~", ext(scan::F6)},
      {"\033[18~", ext(scan::F7)},
      {"\033[19~", ext(scan::F8)},
      {"\033[20~", ext(scan::F9)},
      {"\033[21~", ext(scan::F10)},
      {"\033OH", ext(scan::Home)},
      {"\033OF", ext(scan::End)},
      {"\033OA", ext(scan::Up)},
      {"\033OB", ext(scan::Down)},
      {"\033OD", ext(scan::Left)},
      {"\033OC", ext(scan::Right)},
      {"\033[5~", ext(scan::PgUp)},
      {"\033[6~", ext(scan::PgDn)},
      {"\033[2~", ext(scan::Ins)},
      {"\033[3~", ext(scan::Del)},
      {"\033[Z", ext(scan::ShiftTab)},
      {"\t", ch(key::Tab)},
      // The keypad: Enter, and the corners as the keys printed on them.
      {"\033OM", ch(key::Enter)},
      {"\033Ow", ext(scan::Home)},
      {"\033Oy", ext(scan::PgUp)},
      {"\033Oq", ext(scan::End)},
      {"\033Os", ext(scan::PgDn)},
      // Enter and Backspace however the terminal sends them.
      {"\r", ch(key::Enter)},
      {"\n", ch(key::Enter)},
      {"\177", ch(key::Backspace)},
      {"\b", ch(key::Backspace)},
      // Keys of the description without a code of their own.
      {"\033[23~", kUnknown},
      {"\033[24~", kUnknown},
      {"\033Ou", kUnknown},
      {"\033[1;2P", kUnknown},
  };
  for (const Case& c : cases) {
    // A new decoder for each case keeps bytes left over by one from changing the next.
    KeyDecoder d = decoder_for(kXterm);
    d.feed(c.bytes);
    // Asked before the events are taken: a complete key must not leave the decoder waiting for the
    // Esc delay.
    EXPECT_FALSE(d.incomplete()) << describe(c.want);
    EXPECT_EQ(listed(take_all(d)), listed({c.want}));
  }
}

TEST(KeyDecoder, ReadsEachTerminalByItsOwnDescription) {
  // The Linux console: F1 ends in "[", Shift+Tab is Esc Tab, Home is another sequence.
  KeyDecoder d = decoder_for({{"kf1", "\033[[A"},
                              {"kcbt", "\033\t"},
                              {"khome", "\033[1~"},
                              {"kcuu1", "\033[A"},
                              {"kcub1", "\b"}});
  // "\033[[A" and "\033[A" differ by one bracket and must stay apart, as F1 and Up. The last byte
  // is listed as kcub1, yet it has to read as Backspace and not as Left.
  d.feed("\033[[Ax\033\t\033[1~\033[A\b");
  EXPECT_EQ(listed(take_all(d)), listed({ext(scan::F1), ch('x'), ext(scan::ShiftTab),
                                         ext(scan::Home), ext(scan::Up), ch(key::Backspace)}));
}

// Broken text must cost no more than its own bytes. In "M\xE4nner" the byte E4 opens a three-byte
// UTF-8 character, but the "n" after it cannot continue one, so E4 is dropped and the "n" is still
// read as a key.
TEST(KeyDecoder, DecodesTextMouseReportsAndBrokenInputByteByByte) {
  struct Case {
    const char* what;
    std::vector<std::string> feeds;  // each arrives on its own
    bool time_out;                   // nothing more comes within the Esc delay
    std::vector<InputEvent> want;
  };
  // In the mouse reports, button codes 0 and 2 become buttons 1 and 3. Shift, Alt and Ctrl add 4,
  // 8 and 16, so 28 is still button 1; codes 1, 32 and 64 (middle, move, wheel) give no event. The
  // old encoding adds 32 to each value: "\x54\x27" is 84 and 39, hence column 52 and row 7. Its
  // release code 3, sent as "#", names no button, so a release of both 1 and 3 is expected.
  const Case cases[] = {
      {"umlauts",
       {"äöüÄÖÜß"},
       false,
       {ch(0x84), ch(0x94), ch(0x81), ch(0x8E), ch(0x99), ch(0x9A), ch(0xE1)}},
      {"characters without a code are left out",
       {"K€ö😀ln日"},
       false,
       {ch('K'), ch(0x94), ch('l'), ch('n')}},
      {"control characters", {std::string("\003\032\0", 3)}, false, {ch(3), ch(26), kUnknown}},

      {"a Latin-1 letter before keys",
       {"M\xE4nner\033OP"},
       false,
       {ch('M'), ch('n'), ch('n'), ch('e'), ch('r'), ext(scan::F1)}},
      {"a Latin-1 letter at the end of a read",
       {"\xE4", "ab\r"},
       false,
       {ch('a'), ch('b'), ch(key::Enter)}},
      {"a Latin-1 letter alone", {"\xE4"}, true, {}},
      {"a Latin-1 letter before Esc", {"\xE4\033"}, true, {kEscKey}},
      {"stray bytes",
       {"\xFF"
        "a\xFE\xC0"
        "b\x80\xBF"
        "c"},
       false,
       {ch('a'), ch('b'), ch('c')}},
      {"overlong forms and surrogates",
       {"\xC0\xAFx\xE0\x80\xAFy\xED\xA0\x80z"},
       false,
       {ch('x'), ch('y'), ch('z')}},
      {"a character broken off", {"\xC3"}, true, {}},
      {"a character broken off before Esc", {"\xE2\x82\033OP"}, false, {ext(scan::F1)}},
      {"a Latin-1 letter inside a sequence", {"\033O\xE4x"}, false, {kUnknown, ch('x')}},
      {"a stray byte after Esc (Alt)", {"\033\xFF", "x"}, false, {kUnknown, ch('x')}},

      {"a sequence split across reads", {"\033", "O", "P"}, false, {ext(scan::F1)}},
      {"a longer sequence split", {"\033[2", "1~"}, false, {ext(scan::F10)}},
      {"an umlaut split", {"\xC3", "\xA4"}, false, {ch(0x84)}},
      {"a mouse report split", {"\033[<0;5", ";7M"}, false, {press(1, 7, 5)}},

      {"Esc alone", {"\033"}, true, {kEscKey}},
      {"Esc with a letter (Alt)", {"\033x"}, false, {kUnknown}},
      {"Esc with an umlaut (Alt)", {"\033\xC3\xA4"}, false, {kUnknown}},
      {"Esc with a key (Alt)", {"\033\033OPa"}, false, {kUnknown, ch('a')}},
      {"Esc Esc", {"\033\033"}, true, {kUnknown}},
      {"a sequence not in the table", {"\033[1;5Aa"}, false, {kUnknown, ch('a')}},
      {"a sequence broken off", {"\033[1;"}, true, {kUnknown}},
      {"a sequence ended by a key", {"\033[1;\033OP"}, false, {kUnknown, ext(scan::F1)}},
      {"a sequence without end", {"\033[" + std::string(100, '1')}, false, {kUnknown}},
      {"Esc before a mouse report", {"\033\033[<0;1;2M"}, false, {kEscKey, press(1, 2, 1)}},

      {"a click", {"\033[<0;52;7M\033[<0;52;7m"}, false, {press(1, 7, 52), release(1, 7, 52)}},
      {"the right button",
       {"\033[<2;80;25M\033[<2;80;25m"},
       false,
       {press(3, 25, 80), release(3, 25, 80)}},
      {"with Shift, Alt and Ctrl", {"\033[<28;3;4M"}, false, {press(1, 4, 3)}},
      {"middle button, move, wheel", {"\033[<1;3;4M\033[<32;3;4M\033[<64;3;4M"}, false, {}},
      {"a report broken off", {"\033[<0;5"}, true, {}},
      {"a report broken by a key", {"\033[<0;5\033OPx"}, false, {ext(scan::F1), ch('x')}},
      {"the old encoding",
       {"\033[M \x54\x27", "\033[M#\x54\x27"},
       false,
       {press(1, 7, 52), release(1, 7, 52), release(3, 7, 52)}},
      {"the old encoding, right button", {"\033[M\"!!"}, false, {press(3, 1, 1)}},
  };
  for (const Case& c : cases) {
    KeyDecoder d = decoder_for(kXterm);
    std::vector<InputEvent> got;
    for (const std::string& bytes : c.feeds) {
      d.feed(bytes);
      // Draining after each feed makes the split cases real: the decoder has to carry the first
      // part over while events are being asked for.
      for (const InputEvent& e : take_all(d)) got.push_back(e);
    }
    // Ends the wait for whatever is unfinished: a lone Esc becomes the Esc key, a broken key
    // sequence becomes kUnknown, and a partial character or mouse report disappears.
    if (c.time_out) d.timed_out();
    for (const InputEvent& e : take_all(d)) got.push_back(e);
    EXPECT_EQ(listed(got), listed(c.want)) << c.what;
    EXPECT_FALSE(d.incomplete()) << c.what;
  }
}

// The start of a sequence waits for its rest instead of being read as Esc and letters,
// and a lone Esc is Esc only once the delay has passed.
TEST(KeyDecoder, WaitsForTheRestOfASequenceUntilTheDelayHasPassed) {
  // Each start is a true prefix of something longer: "\033[1" could become F5, "\xC3" an umlaut,
  // and the last one holds three bytes of a four-byte character.
  for (std::string start : {"\033", "\033O", "\033[1", "\033[<0;1", "\xC3", "\xF0\x9F\x98"}) {
    KeyDecoder d = decoder_for(kXterm);
    // The "a" in front shows that a finished key is delivered at once, even while the bytes behind
    // it are held back.
    d.feed("a" + start);
    EXPECT_EQ(listed(take_all(d)), listed({ch('a')})) << start;
    EXPECT_TRUE(d.incomplete()) << start;
  }
  KeyDecoder d = decoder_for(kXterm);
  d.feed("\033");
  EXPECT_FALSE(d.has_events());
  d.timed_out();
  EXPECT_EQ(listed(take_all(d)), listed({kEscKey}));
  // A second round shows that the delay leaves nothing behind: had the first Esc been kept, the
  // two would read as Esc Esc, which gives kUnknown.
  d.feed("\033");
  d.timed_out();
  EXPECT_EQ(listed(take_all(d)), listed({kEscKey}));
}

}  // namespace
}  // namespace velmor
