/*
 * Checks the fixed-width text and the starting values of the records: numbers are right-aligned,
 * text is cut or padded on the right, and fresh fields are blank or zero.
 */
#include "store/records.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmor {
namespace {

TEST(Records, RecordNumberTextIsRightAlignedInThree) {
  const struct {
    int number;
    const char* text;
  } cases[] = {{7, "  7"}, {42, " 42"}, {100, "100"}, {123, "123"}, {999, "999"}, {1, "  1"}};
  for (const auto& c : cases) EXPECT_EQ(record_number_text(c.number), c.text) << c.number;
  // A thousandth number would be cut to another row's number.
  EXPECT_THROW(record_number_text(1000), std::out_of_range);
  // " -1" would fit the three characters, so the width alone does not keep negative numbers out.
  EXPECT_THROW(record_number_text(-1), std::out_of_range);
}

// Assigning never changes a column's width: "123" loses its last character in the two of TAG, and
// "1" gains three blanks in MJ.
TEST(Records, FixedTextColumnsAndFreshRecords) {
  ReiseRecord r;
  EXPECT_TRUE(r.NAME.blank());
  EXPECT_EQ(r.NAME.view().size(), 25u);
  EXPECT_EQ(r.STD, Currency());
  r.TAG = "123";
  EXPECT_EQ(r.TAG.view(), "12");
  r.MJ = "1";
  EXPECT_EQ(r.MJ.view(), "1   ");
  const Records shared;
  EXPECT_TRUE(shared.ag.AGNAME.blank());
  EXPECT_EQ(shared.ks.KMGELD, 0);
  EXPECT_EQ(shared.ks.KS35, Currency());
}

}  // namespace
}  // namespace velmor
