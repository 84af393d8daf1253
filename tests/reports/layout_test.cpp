/*
 * Checks both halves of the layout text handling: fill_line, which expands placeholders at run
 * time and throws on a bad one, and names_only, which can reject a bad layout while compiling.
 * Both work from the same list of names.
 */
#include "reports/layout.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

// Serves as a template argument of NamedValues, so it has to be a constant with static storage.
constexpr std::string_view kNames[] = {"NAME", "km"};

TEST(Layout, PlaceholdersAreFilledWithValuesAndBlanks) {
  NamedValues<kNames> values;
  values.set("NAME", "Anna").set("km", "150");
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"{NAME}", "Anna"},
      {"  {NAME}, {km} km", "  Anna, 150 km"},
      {"{NAME}{km}", "Anna150"},
      {"{3}x", "   x"},
      {"{0}x{1}", "x "},
      {"a}b", "a}b"},  // a lone closing brace is text
  };
  for (const auto& [text, filled] : cases) {
    // Starts with text in it, so that a fill_line that overwrites instead of appending is caught.
    std::string out = "before:";
    fill_line(out, text, values);
    EXPECT_EQ(out, "before:" + std::string(filled)) << text;
  }
}

TEST(Layout, AnUnknownOrUnclosedPlaceholderFailsAtFilling) {
  NamedValues<kNames> values;
  values.set("NAME", "Anna");
  // "km" is a name of the list that no value was set for.
  for (std::string_view text : {"{km}", "{KM}", "{}", "{NAME", "x{99999999999999999999999}"}) {
    std::string out;
    // Names are case-sensitive, and a count too large for any built-in integer must also end in
    // out_of_range.
    EXPECT_THROW(fill_line(out, text, values), std::out_of_range) << text;
  }
}

TEST(Layout, OnlyNamesOfTheListAndCountsOfBlanksPassTheCheck) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},       {"plain", true},   {"{NAME} {km}", true},   {"{26}{NAME}", true},
      {"{NAM}", false}, {"{name}", false}, {"{NAME} {kms}", false}, {"{}", false},
      {"{NAME", false}, {"{3 }", false},   {"{-3}", false},
  };
  // A count is digits only, so "{26}" passes while "{3 }" and "{-3}" do not.
  for (const auto& [text, known] : cases) EXPECT_EQ(names_only(text, kNames), known) << text;
  constexpr LayoutLine kLayout[] = {{1, "{NAME}"}, {3, " "}, {1, "{km}"}};
  static_assert(names_only(kLayout, kNames));
  constexpr LayoutLine kMisspelt[] = {{1, "{NAME}"}, {1, "{Km}"}};
  // "{Km}" differs from "km" only in case, and one bad line is enough to fail the whole layout.
  static_assert(!names_only(kMisspelt, kNames));
}

}  // namespace
}  // namespace velmor
