#include "terminal/key_decoder.h"

#include <algorithm>

#include "text/cp437.h"

namespace velmor {

namespace {

constexpr char kEsc = '\033';

// A sequence still incomplete at this length is no key's: it is decoded as it stands
// instead of waiting (and re-read with every byte) without end.
constexpr std::size_t kLongestSequence = 64;

struct NamedKey {
  const char* name;
  Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {"kf1", Key::extended(scan::F1)},        {"kf2", Key::extended(scan::F2)},
    {"kf3", Key::extended(scan::F3)},        {"kf4", Key::extended(scan::F4)},
    {"kf5", Key::extended(scan::F5)},        {"kf6", Key::extended(scan::F6)},
    {"kf7", Key::extended(scan::F7)},        {"kf8", Key::extended(scan::F8)},
    {"kf9", Key::extended(scan::F9)},        {"kf10", Key::extended(scan::F10)},
    {"khome", Key::extended(scan::Home)},    {"ka1", Key::extended(scan::Home)},
    {"kcuu1", Key::extended(scan::Up)},      {"kpp", Key::extended(scan::PgUp)},
    {"ka3", Key::extended(scan::PgUp)},      {"kcub1", Key::extended(scan::Left)},
    {"kcuf1", Key::extended(scan::Right)},   {"kend", Key::extended(scan::End)},
    {"kc1", Key::extended(scan::End)},       {"kcud1", Key::extended(scan::Down)},
    {"knp", Key::extended(scan::PgDn)},      {"kc3", Key::extended(scan::PgDn)},
    {"kich1", Key::extended(scan::Ins)},     {"kdch1", Key::extended(scan::Del)},
    {"kcbt", Key::extended(scan::ShiftTab)}, {"kent", Key::character(key::Enter)},
    {"kbs", Key::character(key::Backspace)},
};

// Read so on every terminal, ahead of what its description says.
const KeySequence kFixedKeys[] = {
    {"\r", Key::character(key::Enter)},
    {"\n", Key::character(key::Enter)},
    {"\x7f", Key::character(key::Backspace)},
    {"\b", Key::character(key::Backspace)},
};

// The starts of the two mouse report encodings.
constexpr std::string_view kSgrReport = "\033[<";
constexpr std::string_view kX10Report = "\033[M";

bool is_prefix(std::string_view prefix, std::string_view of) {
  return prefix.size() <= of.size() && of.substr(0, prefix.size()) == prefix;
}

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::vector<KeySequence> described_key_sequences(
    const std::function<std::string(const char* name)>& capability,
    std::span<const char* const> other_keys) {
  std::vector<KeySequence> sequences;
  for (const NamedKey& named : kNamedKeys)
    if (std::string bytes = capability(named.name); !bytes.empty())
      sequences.push_back({std::move(bytes), named.key});
  for (const char* name : other_keys)
    if (std::string bytes = capability(name); !bytes.empty())
      sequences.push_back({std::move(bytes), Key::extended(scan::Unknown)});
  return sequences;
}

struct KeyDecoder::Decoded {
  bool need_more = false;
  std::size_t length = 0;  ///< the bytes taken
  int count = 0;           ///< events (a release in the old mouse encoding gives two)
  InputEvent events[2];
  bool mouse = false;  ///< a mouse report, whole or broken off

  static Decoded more() {
    Decoded d;
    d.need_more = true;
    return d;
  }
  static Decoded nothing(std::size_t length) {
    Decoded d;
    d.length = length;
    return d;
  }
  static Decoded of(std::size_t length, InputEvent event) {
    Decoded d = nothing(length);
    d.events[d.count++] = event;
    return d;
  }

  /// The event of a mouse report: a press or release of buttons 1 and 3; the
  /// modifier keys do not count, moves and the wheel are no buttons.
  void add_mouse_event(int button_code, int row, int col, bool press) {
    const int button = button_code & ~(4 | 8 | 16);
    if (button != 0 && button != 2) return;
    events[count++] = MouseEvent{press ? MouseEvent::Kind::Press : MouseEvent::Kind::Release,
                                 button == 0 ? 1 : 3, row, col};
  }
};

/// SGR: "ESC [ <" button ";" column ";" row, then "M" for a press or "m" for a release.
/// A report broken off is dropped up to the byte that broke it.
KeyDecoder::Decoded KeyDecoder::sgr_report(std::string_view s, bool final) {
  int fields[3] = {0, 0, 0};
  int n = 0;
  for (std::size_t i = kSgrReport.size(); i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      fields[n] = std::min(fields[n] * 10 + (c - '0'), 9999);
    } else if (c == ';' && n < 2) {
      ++n;
    } else if ((c == 'M' || c == 'm') && n == 2) {
      Decoded d = Decoded::nothing(i + 1);
      d.add_mouse_event(fields[0], fields[2], fields[1], c == 'M');
      d.mouse = true;
      return d;
    } else {
      Decoded d = Decoded::nothing(i);
      d.mouse = true;
      return d;
    }
  }
  Decoded d = final ? Decoded::nothing(s.size()) : Decoded::more();
  d.mouse = true;
  return d;
}

/// The old encoding: "ESC [ M" and three bytes, each the value plus 32. Button 3 there
/// means "released" without saying which.
KeyDecoder::Decoded KeyDecoder::x10_report(std::string_view s, bool final) {
  constexpr std::size_t kLength = kX10Report.size() + 3;
  Decoded d = s.size() >= kLength ? Decoded::nothing(kLength)
              : final             ? Decoded::nothing(s.size())
                                  : Decoded::more();
  d.mouse = true;
  if (s.size() < kLength) return d;
  auto value = [&](std::size_t i) { return static_cast<unsigned char>(s[i]) - 32; };
  const int button_code = value(3), col = value(4), row = value(5);
  if ((button_code & 3) == 3) {
    d.events[d.count++] = MouseEvent{MouseEvent::Kind::Release, 1, row, col};
    d.events[d.count++] = MouseEvent{MouseEvent::Kind::Release, 3, row, col};
  } else {
    d.add_mouse_event(button_code, row, col, true);
  }
  return d;
}

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& sequences) {
  auto add = [&](const KeySequence& k) {
    if (k.bytes.size() == 1) {
      auto& slot = single_byte_[static_cast<unsigned char>(k.bytes[0])];
      if (!slot) slot = k.key;
    } else if (k.bytes[0] == kEsc && !is_prefix(kSgrReport, k.bytes) &&
               !is_prefix(kX10Report, k.bytes)) {
      // Longer sequences that do not start with Esc would swallow typed text.
      auto same = [&](const KeySequence& e) { return e.bytes == k.bytes; };
      if (std::none_of(escape_keys_.begin(), escape_keys_.end(), same)) escape_keys_.push_back(k);
    }
  };
  for (const KeySequence& k : kFixedKeys) add(k);
  for (const KeySequence& k : sequences)
    if (!k.bytes.empty()) add(k);
}

void KeyDecoder::feed(std::string_view bytes) {
  bytes_ += bytes;
  decode(false);
}

void KeyDecoder::timed_out() {
  decode(true);
}

std::optional<InputEvent> KeyDecoder::next() {
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void KeyDecoder::decode(bool final) {
  std::size_t at = 0;
  while (at < bytes_.size()) {
    std::string_view rest = std::string_view(bytes_).substr(at);
    Decoded d = decode_at(rest, final || rest.size() >= kLongestSequence);
    if (d.need_more) break;
    events_.insert(events_.end(), d.events, d.events + d.count);
    at += d.length;
  }
  bytes_.erase(0, at);
}

KeyDecoder::Decoded KeyDecoder::decode_at(std::string_view s, bool final) const {
  const auto byte = static_cast<unsigned char>(s[0]);
  if (byte == kEsc) return decode_escape(s, final, true);
  if (const auto& key = single_byte_[byte]) return Decoded::of(1, *key);
  if (byte == 0) return Decoded::of(1, Key::extended(scan::Unknown));
  return decode_character(s, final);
}

// A character: its code page 437 code, nothing for one without a code or for a byte
// that is not UTF-8 (then decoding goes on with the next byte).
KeyDecoder::Decoded KeyDecoder::decode_character(std::string_view s, bool final) const {
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return Decoded::of(1, Key::character(lead));
  const std::size_t length = utf8_length(lead);
  if (length == 0) return Decoded::nothing(1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return final ? Decoded::nothing(1) : Decoded::more();
    if (!continuation(s[i])) return Decoded::nothing(1);
  }
  // Overlong forms, surrogates and code points past Unicode are left out too.
  const std::string code = utf8_to_cp437(s.substr(0, length));
  if (code.size() != 1) return Decoded::nothing(length);
  return Decoded::of(length, Key::character(static_cast<std::uint8_t>(code[0])));
}

KeyDecoder::Decoded KeyDecoder::decode_escape(std::string_view s, bool final,
                                              bool alt_allowed) const {
  if (is_prefix(kSgrReport, s)) return sgr_report(s, final);
  if (is_prefix(kX10Report, s)) return x10_report(s, final);

  // The longest sequence of the table that the bytes start with; none while they may
  // still become a longer one.
  const KeySequence* match = nullptr;
  bool longer_possible = s.size() < kSgrReport.size() && is_prefix(s, kSgrReport);
  for (const KeySequence& k : escape_keys_) {
    if (is_prefix(k.bytes, s)) {
      if (match == nullptr || k.bytes.size() > match->bytes.size()) match = &k;
    } else if (is_prefix(s, k.bytes)) {
      longer_possible = true;
    }
  }
  if (longer_possible && !final) return Decoded::more();
  if (match != nullptr) return Decoded::of(match->bytes.size(), match->key);

  const Key unknown = Key::extended(scan::Unknown);
  if (s.size() == 1) return final ? Decoded::of(1, Key::character(key::Esc)) : Decoded::more();
  const char second = s[1];
  if (second == '[' || second == 'O') {
    // A control sequence: parameters and intermediates, then one final byte. A byte
    // that cannot be in it ends it without being taken.
    for (std::size_t i = 2; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c <= 0x3F) continue;
      return Decoded::of(c >= 0x40 && c <= 0x7E ? i + 1 : i, unknown);
    }
    return final ? Decoded::of(s.size(), unknown) : Decoded::more();
  }
  if (second == kEsc && alt_allowed) {
    // Esc just before a mouse report was pressed on its own; before anything else it
    // is Alt with that key.
    Decoded inner = decode_escape(s.substr(1), final, false);
    if (inner.need_more) return inner;
    if (inner.mouse) return Decoded::of(1, Key::character(key::Esc));
    return Decoded::of(1 + inner.length, unknown);
  }
  // Alt with a character: the whole character is taken.
  Decoded character = decode_character(s.substr(1), final);
  if (character.need_more) return character;
  return Decoded::of(1 + character.length, unknown);
}

}  // namespace velmor
