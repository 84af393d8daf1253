#include "files/temporaries.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

namespace velmor {

namespace {

/// The temporaries not yet placed, where a signal's handler finds them: it may neither
/// allocate nor lock, so the names are copied into fixed buffers, and a slot counts once
/// `live` says so. Global, for a handler has no other way to them. A program writes a
/// few files at a time. (SQLite writes a copy into a temporary with its journal in
/// memory, so there is none beside it to remove.)
struct LiveTemporary {
  std::atomic<bool> live{false};
  char path[PATH_MAX];
};
LiveTemporary live_temporaries[8];
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_live_temporaries(int signal) {
  const int saved = errno;
  for (const LiveTemporary& entry : live_temporaries)
    if (entry.live.load()) ::unlink(entry.path);
  // SA_RESETHAND has given the signal its default action back: delivered once the
  // handler returns, it ends the program as it would have without the handler.
  ::raise(signal);
  errno = saved;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kEndingSignals) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

int enter_temporary(const std::string& path) {
  if (path.size() >= sizeof LiveTemporary::path) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(live_temporaries)); ++slot) {
    LiveTemporary& entry = live_temporaries[slot];
    if (entry.live.load()) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    entry.live.store(true);
    return slot;
  }
  return -1;
}

void leave_temporary(int slot) {
  if (slot >= 0) live_temporaries[slot].live.store(false);
}

void remove_temporaries_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_live_temporaries;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESETHAND;
  for (const int signal : kEndingSignals) {
    struct sigaction before {};
    // nohup's SIGHUP, a background job's SIGINT: ignored, they stay so.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace velmor
