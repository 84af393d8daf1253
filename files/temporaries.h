#pragma once
#include <csignal>
#include <string>

namespace velmor {

// The temporaries a program is writing, which a signal that ends it removes before it ends:
// an interrupted writer leaves nothing beside the file it was making.

/// The ending signals (SIGINT, SIGTERM, SIGHUP) held back while a temporary is made and
/// entered, so that none finds the file made but not yet entered.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

/// Enters a temporary that an ending signal removes; its slot, or -1 where there is no
/// slot free or the name is longer than a path can be (its writer alone removes it then).
int enter_temporary(const std::string& path);
/// The temporary has its name now, or is gone: a signal leaves it alone.
void leave_temporary(int slot);

/// From now on SIGINT, SIGTERM and SIGHUP remove the temporaries entered, then end the
/// program by that signal, as they would have; one ignored already (nohup) stays ignored.
void remove_temporaries_on_signals();

}  // namespace velmor
