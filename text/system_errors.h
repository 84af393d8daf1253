#pragma once
#include <string>

namespace velmor {

/// A reason in German, in the program's words, for an errno of opening, writing, syncing or
/// renaming a file; a rare one as its number and the system's text. Every line that carries
/// a system error says it so, with words of its own only where the context says more.
std::string errno_reason(int error);

}  // namespace velmor
