// Printer bytes laid out on pages as a line printer puts them on paper.
#include "pdf/pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/joined.h"
#include "text/cp437.h"

namespace velmor::testing {
namespace {

using Pages = std::vector<std::vector<std::string>>;

// A page without lines still gets its own empty vector, so an ejected blank sheet reads as {} and
// stays distinct from {""}, a page that holds one blank line.
Pages utf8_pages(const PrintedPages& laid_out) {
  Pages pages;
  for (const PrintedPage& page : laid_out.pages) {
    pages.emplace_back();
    for (const std::u32string& line : page) {
      std::string text;
      for (const char32_t c : line) text += utf8_of(c);
      pages.back().push_back(text);
    }
  }
  return pages;
}

/// `count` lines "1" to "count" with CR LF.
std::string numbered_lines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += joined(i, "\r\n");
  return bytes;
}

// Both ends count: numbers(73, 80) gives the eight lines "73" to "80", what is left for the second
// page once 72 of 80 numbered lines have filled the first.
std::vector<std::string> numbers(int first, int last) {
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) lines.push_back(std::to_string(i));
  return lines;
}

// The counters default to zero, so a case that gives only bytes and pages also asserts that
// nothing was dropped or cut.
struct PagesCase {
  const char* name;
  // Bytes holding a NUL need an explicit length, as in ControlBytesDropped with its 10: built from
  // the bare literal, the string would end at the NUL.
  std::string bytes;  ///< code page 437
  Pages pages;        ///< UTF-8
  // Counted in bytes. A CR directly before LF belongs to the line end and is not counted:
  // "ab\rcd\r\r\n" has three CRs and drops two.
  std::size_t dropped = 0;
  std::size_t cut = 0, cut_page = 0, cut_line = 0;
};

class SplitPages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(SplitPages, LaysOutThePagesAsPrinted) {
  const PagesCase& c = GetParam();
  const PrintedPages laid_out = split_pages(c.bytes);
  EXPECT_EQ(utf8_pages(laid_out), c.pages);
  EXPECT_EQ(laid_out.dropped_controls, c.dropped);
  EXPECT_EQ(laid_out.cut_lines, c.cut);
  // Without an expected cut the position is left unchecked.
  if (c.cut > 0) {
    EXPECT_EQ(laid_out.first_cut_page, c.cut_page);
    EXPECT_EQ(laid_out.first_cut_line, c.cut_line);
  }
  // Holds for blank sheets too, since each case prints at least one visible character somewhere.
  EXPECT_FALSE(laid_out.empty());
}

// The widest line kept whole. Blanks after it vanish without counting as a cut, but "yz" or "  w"
// after it makes one cut line.
const std::string k80(80, 'x');

// Some literals are split after a hex escape because the escape would swallow following letters
// such as "c" or "e" as further digits. In the case of 150 bare line ends, 151 lines would need
// three sheets, yet only the first remains, with its 71 blank lines; repeated form feeds, in
// contrast, do eject a blank sheet.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SplitPages,
    ::testing::Values(
        PagesCase{"CrLfEndsALine", "eins\r\nzwei\r\n", {{"eins", "zwei"}}},
        PagesCase{"LoneLfEndsALineToo", "eins\nzwei\r\ndrei\n", {{"eins", "zwei", "drei"}}},
        PagesCase{"LastLineWithoutItsEnd", "eins\r\nzwei", {{"eins", "zwei"}}},
        PagesCase{"BlankLinesAndIndentStay",
                  "\r\n   einger\x81"
                  "ckt\r\n\r\nx\r\n",
                  {{"", "   eingerückt", "", "x"}}},
        PagesCase{"TrailingBlanksGo", "Anna Berger     \r\n    \r\n", {{"Anna Berger", ""}}},
        // The statement ends on a line of its own with the form feed alone.
        PagesCase{"FormFeedAtTheEndAddsNoPage", "eins\r\n\f\r\n", {{"eins"}}},
        // The trip list ends with the form feed right after its last text.
        PagesCase{"FormFeedAfterTextEndsThatLine", "eins\r\nzwei\f\r\n", {{"eins", "zwei"}}},
        PagesCase{"FormFeedWithoutLineEnd", "eins\fzwei", {{"eins"}, {"zwei"}}},
        PagesCase{"TheLineEndAfterAFormFeedOpensNoLine", "a\r\n\f\r\nb\r\n\f\r\n", {{"a"}, {"b"}}},
        PagesCase{
            "ABlankLineAfterTheFormFeedsLineEndStays", "a\f\r\n\r\nb\r\n", {{"a"}, {"", "b"}}},
        PagesCase{"TwoFormFeedsEjectABlankSheet", "a\r\n\f\r\n\f\r\nb\r\n", {{"a"}, {}, {"b"}}},
        PagesCase{"AFormFeedFirstEjectsABlankSheet", "\f\r\na\r\n", {{}, {"a"}}},
        PagesCase{"SeventyTwoLinesFillAPage", numbered_lines(72), {numbers(1, 72)}},
        PagesCase{"TheSeventyThirdGoesOnTheNextPage", numbered_lines(73), {numbers(1, 72), {"73"}}},
        PagesCase{
            "AFullPageAndItsFormFeedMakeOnePage", numbered_lines(72) + "\f\r\n", {numbers(1, 72)}},
        PagesCase{"APageThatRunsOverKeepsItsFormFeed",
                  numbered_lines(80) + "\f\r\nb\r\n",
                  {numbers(1, 72), numbers(73, 80), {"b"}}},
        PagesCase{"BlankLinesPastTheLastMarkFillNoSheet", "a\r\n" + std::string(150, '\n'), {[] {
                    std::vector<std::string> page(72);
                    page.front() = "a";
                    return page;
                  }()}},
        PagesCase{"CodePage437Decoded",
                  "K\x94ln, Stra\xE1"
                  "e \x84\x81\x8E\x99\x9A\r\n",
                  {{"Köln, Straße äüÄÖÜ"}}},
        PagesCase{"BoxLinesBlocksAndGreek",
                  "\xC9\xCD\xBB\xB3\xDA\xC4\xBF\xB0\xB1\xB2\xDB \xE0\xE1\xE2\xE3\xE4\xEA\r\n",
                  {{"╔═╗│┌─┐░▒▓█ αßΓπΣΩ"}}},
        PagesCase{"ControlBytesDropped",
                  std::string("a\x1b"
                              "E\x07"
                              "b\x00"
                              "c\x7F\r\n",
                              10),
                  {{"aEbc"}},
                  4},
        PagesCase{"ALoneCrDropped", "ab\rcd\r\r\n", {{"abcd"}}, 2},
        PagesCase{"EightyColumnsFit", k80 + "\r\n", {{k80}}},
        PagesCase{"BlanksPastEightyAreNoCut", k80 + "     \r\n", {{k80}}},
        PagesCase{"LongLinesCutAtEighty",
                  numbered_lines(72) + "a\r\n" + k80 + "yz\r\n" + k80 + "  w\r\n",
                  {numbers(1, 72), {"a", k80, k80}},
                  0,
                  2,
                  2,
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

// Line ends, form feeds, blanks and dropped control bytes leave no mark, alone or mixed.
TEST(SplitPages, NothingToPrintIsEmpty) {
  for (const std::string bytes : {"", "\r\n\r\n", "\f\r\n", "    \r\n\f", "\x1b\x07"})
    EXPECT_TRUE(split_pages(bytes).empty()) << bytes;
  // One visible character is enough, even without a line end.
  EXPECT_FALSE(split_pages(".").empty());
}

}  // namespace
}  // namespace velmor::testing
