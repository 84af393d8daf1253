#pragma once
#include <string>

#include "store/records.h"
#include "store/store.h"

namespace velmor::testing {

/// A rate row with thresholds 6, 8, 10 and 12 hours, MINENTF 20 km, MINSTD 5 hours,
/// MINKM 20 km and DGDM 5; the tier rates 1200, 2400, 3600 and 4600 tell the tiers apart.
inline KSRecord example_rates() {
  KSRecord ks;
  ks.ST10 = 6;
  ks.ST17 = 8;
  ks.ST28 = 10;
  ks.ST35 = 12;
  ks.KS10 = Currency::from_int(1200);
  ks.KS17 = Currency::from_int(2400);
  ks.KS28 = Currency::from_int(3600);
  ks.KS35 = Currency::from_int(4600);
  ks.MINENTF = 20;
  ks.MINSTD = 5;
  ks.MINKM = 20;
  ks.DGDM = 5;
  ks.KMGELD = 42;
  return ks;
}

/// The database at path with the employee "Hans Muster" and the example rates, as a
/// day can be typed and saved on it.
inline void seed_employee_and_rates(const std::string& path) {
  auto db = Store::open_database(path);
  ANRecord employee;
  employee.ANNAME = "Hans Muster";
  db->insert_row(employee);
  db->insert_row(example_rates());
}

}  // namespace velmor::testing
