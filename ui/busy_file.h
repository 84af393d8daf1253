#pragma once
#include <string_view>

#include "store/store.h"
#include "ui/windows.h"

namespace velmor {

// A VELMOR.DAT that another program (the sqlite3 shell, a backup) keeps locked, or a save
// that fails on the storage (a full disk, a size limit, an input/output error): the
// store asks whether to try again; a mask that only reads says so when the user gives up
// on a locked file, one that saves keeps what was typed.

/// What a report or an overview says when it gave up reading a locked file.
inline constexpr std::string_view kNotRead = "VELMOR.DAT konnte nicht gelesen werden: gesperrt";

/// Asked while another program keeps VELMOR.DAT locked, or after a save failed on the
/// storage, with its reason; true: try the operation again.
bool ask_to_try_again(Windows& win, const Holdup& holdup = {});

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

/// Runs the save of a mask. False when the user gave it up on the question: nothing of
/// it stayed, and the mask stays with what was typed, so that the same key saves again.
template <class Save>
bool saved_unless_given_up(Save&& save) {
  try {
    save();
    return true;
  } catch (const StoreGivenUp&) {
    return false;
  }
}

}  // namespace velmor
