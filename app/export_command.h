#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "store/database_copies.h"

namespace velmor {

// `velmor export`: the stored trip days as CSV that a spreadsheet opens as it is.

struct ExportRequest : Request {
  std::optional<std::string> from, to;  ///< YYYY-MM-DD, both inclusive
  std::optional<std::string> name;      ///< as stored, without trailing blanks
  std::string output;                   ///< -o; empty for standard output
  /// A byte order mark first: the last of --bom and --no-bom given; without either, a
  /// file in the German form has one and standard output and the international form none.
  bool bom = false;
  bool international = false;  ///< "," and a decimal point, LF; else ";", a decimal comma, CR LF
};

ExportRequest parse_export(const std::vector<std::string>& arguments);
std::string export_help();

/// The CSV of the days the request selects, in date order (the century as the masks take
/// it), then by name: a header row and a row a day.
std::string trips_csv(const std::vector<StoredTripDay>& days, const ExportRequest& request);

int run_export(const Invocation& invocation);

}  // namespace velmor
