#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace velmor::fuzz {

/// A reproducible stream of input events: keys of every kind and mouse clicks, with
/// now and then a whole name or date typed, so that the masks get past their checks.
std::vector<InputEvent> random_events(std::uint64_t seed, std::size_t count,
                                      const std::vector<std::string>& names);

/// One event as a reader of a failure report would write it ("F5", "'a'", "click 7,52").
std::string describe(const InputEvent& event);

/// What is wrong with the database file, or empty when its invariants hold: record
/// numbers exactly 1 to n, one row per DATUM and NAME, at most one rate and one
/// employer row, every text column at its exact width, every amount within range.
std::string check_invariants(const std::string& path);

/// What is wrong with the trip day inserted last, or empty: a day the entry mask saved
/// has a month 01 to 12 with its year, a day 01 to 31 and the name of a stored employee.
std::string check_newest_trip_day(const std::string& path);

}  // namespace velmor::fuzz
