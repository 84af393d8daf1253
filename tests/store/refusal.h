#pragma once
#include <unistd.h>

#include <string>

#include "store/store.h"
#include "support/as_user.h"

namespace velmor::testing {

/// What opening the file says when it is refused; "" when it opens.
inline std::string refusal(const std::string& path,
                           const SchemaVersions& versions = velmor_schema_versions()) {
  try {
    Store::open_database(path, versions);
    return "";
  } catch (const DatabaseRefused& e) {
    return e.what();
  }
}

/// What opening the file says to an unprivileged user (root may write anywhere).
inline std::string refusal_as_unprivileged(const std::string& path) {
  if (::geteuid() != 0) return refusal(path);
  return output_as(kNobody, [&] { return refusal(path); }).value_or("not run as nobody");
}

}  // namespace velmor::testing
