#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::testing {

/// The characters of a UTF-8 text: its code points, each counted once however many bytes
/// it takes (a continuation byte starts none).
inline std::size_t characters_in(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

/// The lines of a UTF-8 text that have more than `columns` characters, as they stand.
inline std::vector<std::string> lines_wider_than(std::string_view text, std::size_t columns) {
  std::vector<std::string> wide;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (characters_in(line) > columns) wide.emplace_back(line);
    at = end + 1;
  }
  return wide;
}

}  // namespace velmor::testing
