// CSV fields as RFC 4180 quotes them, and free texts a spreadsheet must not run.
#include "text/csv.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

// A field that needs quoting is put between double quotes and each quote inside is doubled, so 12"
// Rohr becomes "12"" Rohr" and a lone quote becomes four.
TEST(Csv, AFieldIsQuotedOnlyForTheSeparatorAQuoteOrALineBreak) {
  struct Case {
    std::string_view text;
    char separator;
    std::string_view field;
  };
  const Case cases[] = {
      {"Koeln", ';', "Koeln"},
      {"", ';', ""},
      {"Meier; Lager", ';', "\"Meier; Lager\""},
      {"Meier, Lager", ';', "Meier, Lager"},  // the other country's separator is plain text
      {"Meier, Lager", ',', "\"Meier, Lager\""},
      {"Meier; Lager", ',', "Meier; Lager"},
      {"12\" Rohr", ';', "\"12\"\" Rohr\""},
      {"\"", ';', "\"\"\"\""},
      {"Zeile 1\nZeile 2", ';', "\"Zeile 1\nZeile 2\""},
      {"Zeile 1\r\nZeile 2", ',', "\"Zeile 1\r\nZeile 2\""},
      {"Tab\tstop", ';', "Tab\tstop"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text, c.separator), c.field) << c.text;
}

TEST(Csv, ALineJoinsItsFieldsAndEndsAsAsked) {
  // The separator stands between fields and not after the last one, so the semicolon before the
  // line end shows that an empty third field follows it.
  EXPECT_EQ(csv_line({"a", "b;c", ""}, ';', "\r\n"), "a;\"b;c\";\r\n");
  EXPECT_EQ(csv_line({"a", "b;c", ""}, ',', "\n"), "a,b;c,\n");
  EXPECT_EQ(csv_line({""}, ';', "\r\n"), "\r\n");
}

// The character has to stand at the very start: "=SUMME(A1:A9)" gets the apostrophe, but "Koeln =
// Ziel" and " =1" stay as they are. The rest of the text is kept unchanged, including a leading
// tab or carriage return.
TEST(Csv, ATextAFormulaWouldStartWithGetsAnApostrophe) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"=SUMME(A1:A9)", "'=SUMME(A1:A9)"},
      {"+49 221", "'+49 221"},
      {"-5 km", "'-5 km"},
      {"@Meier", "'@Meier"},
      {"\tKoeln", "'\tKoeln"},
      {"\rKoeln", "'\rKoeln"},
      {"Koeln = Ziel", "Koeln = Ziel"},
      {" =1", " =1"},
      {"'zitiert", "'zitiert"},
      {"", ""},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(spreadsheet_text(text), safe) << text;
}

}  // namespace
}  // namespace velmor
