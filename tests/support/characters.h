#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"

namespace velmor::testing {

/// The characters of a UTF-8 text: its code points, each counted once.
inline std::size_t characters_in(std::string_view utf8) {
  return utf8_characters(utf8);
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
