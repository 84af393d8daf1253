// The main screen while another program keeps VELMOR.DAT locked: before the overviews
// and the print menu it counts the days, and a count it cannot make is said, the mask
// not started.
#include <gtest/gtest.h>

#include "support/busy_file.h"
#include "support/screen_text.h"

namespace velmor::testing {
namespace {

TEST(BusyFile, DaysThatCannotBeCountedBeforeAMaskAreSaidAndTheMaskDoesNotStart) {
  const struct {
    const char* what;
    std::uint8_t key;
    std::function<void(App&)> MainActions::*mask;
  } masks[] = {{"the overviews", scan::F1, &MainActions::overviews},
               {"the print menu", scan::F2, &MainActions::print_menu}};
  for (const auto& m : masks) {
    SCOPED_TRACE(m.what);
    BusyApp s;
    bool started = false;
    s.actions.*m.mask = [&](App&) { started = true; };
    s.term.pause();  // 0: the main screen; the lock is taken
    s.term.at_pause[0] = [&] { s.other.hold_exclusive_lock(); };
    s.term.ext(m.key).pause().esc().pause().enter().pause();
    s.run();
    const auto& kept = s.term.shown_at_pause;
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_TRUE(shows(kept[1], kQuestion));
    EXPECT_TRUE(shows(kept[2], kNotRead));
    EXPECT_TRUE(shows(kept[3], "Reisekosten-Abrechnung"));
    EXPECT_FALSE(shows(kept[3], kNotRead));
    EXPECT_FALSE(started);
  }
}

}  // namespace
}  // namespace velmor::testing
