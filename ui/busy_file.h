#pragma once
#include <string_view>

#include "store/store.h"
#include "ui/windows.h"

namespace velmor {

// A VELMOR.DAT that another program (the sqlite3 shell, a backup) keeps locked: the
// store waits, then asks; a mask that only reads says so when the user gives up.

/// What a report or an overview says when it gave up reading a locked file.
inline constexpr std::string_view kNotRead = "VELMOR.DAT konnte nicht gelesen werden: gesperrt";

/// Asked while another program keeps VELMOR.DAT locked; true: try the operation again.
bool ask_to_try_again(Windows& win);

/// Runs the reads of a mask that writes nothing (a report, an overview). False when
/// they were given up on a locked file; any other storage error becomes
/// StoreReadFailed, so that the program says it could not read, not that data were lost.
template <class Reads>
bool read_unless_busy(Reads&& reads) {
  try {
    reads();
    return true;
  } catch (const StoreBusy&) {
    return false;
  } catch (const StoreError& e) {
    throw StoreReadFailed(e.what());
  }
}

}  // namespace velmor
