#pragma once
#include <string>
#include <vector>

namespace velmor {

// The versions of the file's schema. The file records its version in SQLite's user_version;
// files written before there were versions record 0 and hold version 1, the first schema.

struct TableDef;  // store/store_schema.h
/// velmor's own tables, those its records are stored in.
const std::vector<TableDef>& table_defs();

/// One step of the schema, from version `from` to from + 1: statements that run in the
/// transaction of the migration, after the copy of the file beside it.
struct MigrationStep {
  int from;
  std::vector<std::string> sql;
};

/// The schema versions a program knows: its own, the steps to it from version 1, and the
/// tables of its own version, which a file of it holds and a migrated file must hold.
struct SchemaVersions {
  int current;
  std::vector<MigrationStep> steps;
  const std::vector<TableDef>* tables = &table_defs();  ///< lives as long as the versions
};

/// velmor's: version 1 and no step yet.
const SchemaVersions& velmor_schema_versions();

}  // namespace velmor
