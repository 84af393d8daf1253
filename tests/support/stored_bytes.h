#pragma once
#include <string>
#include <string_view>

namespace velmor::testing {

/// An SQL expression for a text of exactly these bytes, as another program's SQL stores
/// one: NUL, control characters and bytes that are no UTF-8 among them.
inline std::string sql_text_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string sql = "CAST(X'";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    sql += kDigits[b >> 4];
    sql += kDigits[b & 0xF];
  }
  return sql += "' AS TEXT)";
}

}  // namespace velmor::testing
