#include "store/schema_versions.h"

namespace velmor {

const SchemaVersions& velmor_schema_versions() {
  // A new version adds its step here, {n, {"ALTER TABLE ...", ...}}, and counts up current.
  static const SchemaVersions versions{1, {}};
  return versions;
}

}  // namespace velmor
