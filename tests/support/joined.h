#pragma once
#include <concepts>
#include <string>
#include <string_view>

namespace velmor::testing {

/// The parts one after another in one text; a number stands in decimal. The tests build
/// their texts with it rather than as "x" + std::string(...): GCC 12 at -O3 warns falsely
/// (-Wrestrict, its bug 105329) on a literal put before a temporary string.
template <class... Parts>
std::string joined(const Parts&... parts) {
  std::string text;
  const auto append = [&text]<class Part>(const Part& part) {
    if constexpr (std::integral<Part> && !std::same_as<Part, char>)
      text += std::to_string(part);
    else
      text += part;
  };
  (append(parts), ...);
  return text;
}

}  // namespace velmor::testing
