#include "trips/classification.h"

#include <gtest/gtest.h>

#include "support/example_rates.h"
#include "support/test_app.h"

namespace velmor {
namespace {

Currency hours(double h) {
  return Currency::from_double(h);
}

struct ClassCase {
  double hours;
  double km;
  int rule;
  std::int64_t dm;
  std::string_view dr;
};

TEST(Classification, ExampleAndTieBreaks) {
  const KSRecord ks = testing::example_rates();
  const ClassCase cases[] = {
      // The eight days of the example.
      {9.5, 150, 2, 2400, "DR"},
      {8, 150, 1, 1200, "DR"},
      {12, 150, 3, 3600, "DR"},
      {12.0167, 150, 4, 4600, "DR"},
      {9.5, 20, 2, 2400, "DR"},
      {9.5, 10, 5, 5, "DG"},
      {5.5, 150, 0, 0, ""},
      {3, 5, 0, 0, ""},
      // Exactly a threshold falls into the lower tier; ST10 itself already counts.
      {6, 150, 1, 1200, "DR"},
      {5.9999, 150, 0, 0, ""},
      {10, 150, 2, 2400, "DR"},
      {10.0001, 150, 3, 3600, "DR"},
      {12.0001, 150, 4, 4600, "DR"},
      // Exactly MINENTF km is a business trip; one km less with a long day is an errand.
      {9.5, 19, 5, 5, "DG"},
      // A "DG" day needs strictly more than MINSTD hours.
      {5, 10, 0, 0, ""},
      {5.0167, 10, 5, 5, "DG"},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hours << " h, " << c.km << " km");
    const Classification got = classify(hours(c.hours), Currency::from_double(c.km), ks);
    EXPECT_EQ(got.rule, c.rule);
    EXPECT_EQ(got.dm, Currency::from_int(c.dm));
    EXPECT_EQ(got.dr, c.dr);
  }
}

TEST(Classification, ExactlyMinKmIsNoErrand) {
  KSRecord ks = testing::example_rates();
  ks.MINENTF = 30;  // so that 20 km is too short for a business trip
  EXPECT_EQ(classify(hours(9.5), Currency::from_int(20), ks).rule, 0);
  EXPECT_EQ(classify(hours(9.5), Currency::from_int(19), ks).rule, 5);
}

TEST(Classification, TimesAroundHighestThreshold) {
  const KSRecord ks = testing::example_rates();  // ST35 is 12
  EXPECT_EQ(classify(hours_of_absence("0800", "2000"), Currency::from_int(150), ks).rule, 3);
  EXPECT_EQ(classify(hours_of_absence("0800", "2001"), Currency::from_int(150), ks).rule, 4);
}

TEST(Classification, DayWithoutRuleGetsBlankKindEvenAfterBusinessTrip) {
  const KSRecord ks = testing::example_rates();
  ReiseRecord day;
  day.STD = hours(9.5);
  day.KM = Currency::from_int(150);
  classify_day(day, ks, NoRule::BlankKind);
  EXPECT_EQ(day.DR.view(), "DR");
  EXPECT_EQ(day.DM, Currency::from_int(2400));

  // The record keeps DR and DM from the day before; a day that meets no rule clears both.
  day.STD = hours(3);
  day.KM = Currency::from_int(5);
  classify_day(day, ks, NoRule::BlankKind);
  EXPECT_EQ(day.DR.view(), "  ");
  EXPECT_EQ(day.DM, Currency());
}

TEST(Classification, ChangedDayWithoutRuleKeepsItsKind) {
  ReiseRecord day;
  day.DR = "DG";
  day.DM = Currency::from_int(5);
  day.STD = hours(3);
  day.KM = Currency::from_int(5);
  classify_day(day, testing::example_rates(), NoRule::KeepKind);
  EXPECT_EQ(day.DR.view(), "DG");
  EXPECT_EQ(day.DM, Currency());
}

TEST(Hours, AbsoluteDifferenceWithFourDecimals) {
  const struct {
    std::string_view von, bis;
    double hours;
  } cases[] = {
      {"0800", "1730", 9.5},    {"0815", "1000", 1.75}, {"0800", "0810", 0.1667},
      {"0800", "0801", 0.0167}, {"1730", "0800", 9.5},  {"0800", "0800", 0},
      {"    ", "    ", 0},      {"0800", "    ", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.von << "\" to \"" << c.bis << '"');
    EXPECT_EQ(hours_of_absence(c.von, c.bis), hours(c.hours));
  }
}

TEST(Kilometres, ReadingsWinOverTypedDistance) {
  const struct {
    std::string_view typed, kma, kme;
    double km;
  } cases[] = {
      {"40   ", "12000 ", "12150 ", 150},  // both readings: their difference
      {"     ", "12000 ", "12150 ", 150},
      {"40   ", "12000 ", "      ", 40},  // one reading missing: the typed value
      {"40   ", "      ", "12150 ", 40},
      {"40   ", "0     ", "12150 ", 40},  // a reading of 0 counts as missing
      {"     ", "      ", "      ", 0},
      {"40   ", "12150 ", "12000 ", -150},  // not checked here: a remark day may go negative
      {"1 2  ", "      ", "      ", 12},    // blanks inside are ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << '"' << c.typed << "\" \"" << c.kma << "\" \"" << c.kme << '"');
    EXPECT_EQ(kilometres(c.typed, c.kma, c.kme), Currency::from_double(c.km));
  }
}

TEST(Kilometres, ComputedIntoTheRecord) {
  ReiseRecord day;
  day.VON = "0800";
  day.BIS = "1730";
  day.KMA = "12000";
  day.KME = "12150";
  compute_hours_and_km(day, "40");
  EXPECT_EQ(day.STD, hours(9.5));
  EXPECT_EQ(day.KM, Currency::from_int(150));
}

TEST(RateCheck, Verdicts) {
  KSRecord zero;
  KSRecord some_zero = testing::example_rates();
  some_zero.KS10 = Currency();
  some_zero.KS35 = Currency();
  EXPECT_EQ(check_rates(std::nullopt), RateCheck::NoRates);
  EXPECT_EQ(check_rates(zero), RateCheck::RatesZero);
  EXPECT_EQ(check_rates(some_zero), RateCheck::Classify);
  EXPECT_EQ(check_rates(testing::example_rates()), RateCheck::Classify);

  EXPECT_FALSE(refusal_of(RateCheck::Classify));
  const RateRefusal no_rates = *refusal_of(RateCheck::NoRates);
  EXPECT_EQ(no_rates.message, "Keine Kostensätze vorhanden");
  EXPECT_EQ(no_rates.current_field, 12);
  const RateRefusal rates_zero = *refusal_of(RateCheck::RatesZero);
  EXPECT_EQ(rates_zero.message, "Kostensätze stehen auf Null");
  EXPECT_EQ(rates_zero.current_field, 1);
}

/// A day of tier 2 that the record holds after an earlier day of another tier.
ReiseRecord tier2_day_after_errand() {
  ReiseRecord day;
  day.STD = hours(9.5);
  day.KM = Currency::from_int(150);
  day.DM = Currency::from_int(5);
  day.DR = "DG";
  return day;
}

TEST(PriceDay, ReadsTheRateRowAtEverySave) {
  testing::TestApp t;
  ReiseRecord day = tier2_day_after_errand();
  KSRecord& rates = t.app.rec.ks;

  EXPECT_EQ(price_day(t.store(), rates, day), RateCheck::NoRates);
  EXPECT_EQ(day, tier2_day_after_errand());

  t.store().insert_row(KSRecord{});
  EXPECT_EQ(price_day(t.store(), rates, day), RateCheck::RatesZero);
  EXPECT_EQ(day, tier2_day_after_errand());

  // Rates just stored apply to the next save.
  t.store().move_first(Table::KS);
  t.store().update_row(testing::example_rates());
  EXPECT_EQ(price_day(t.store(), rates, day), RateCheck::Classify);
  EXPECT_EQ(rates, testing::example_rates());
  EXPECT_EQ(day.DM, Currency::from_int(2400));
  EXPECT_EQ(day.DR.view(), "DR");
}

TEST(PriceDay, SomeRatesZeroStillClassifies) {
  testing::TestApp t;
  KSRecord ks = testing::example_rates();
  ks.KS17 = Currency();
  t.store().insert_row(ks);
  ReiseRecord day = tier2_day_after_errand();
  EXPECT_EQ(price_day(t.store(), t.app.rec.ks, day), RateCheck::Classify);
  // Tier 2 with its rate at 0: no allowance, but never the allowance of the day before.
  EXPECT_EQ(day.DM, Currency());
  EXPECT_EQ(day.DR.view(), "DR");
}

}  // namespace
}  // namespace velmor
