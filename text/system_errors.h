#pragma once
#include <string>

namespace velmor {

/// What was done when the error came: a permission refused is one to write or to read.
enum class Access { Write, Read };

/// A reason in German, in the program's words, for an errno of opening, writing, syncing or
/// renaming a file, or with Access::Read of opening or reading one; a rare one as its
/// number and the system's text. Every line that carries a system error says it so, with
/// words of its own only where the context says more.
std::string errno_reason(int error, Access access = Access::Write);

}  // namespace velmor
