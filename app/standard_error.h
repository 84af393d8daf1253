#pragma once
#include <string_view>

namespace velmor {

// The lines velmor writes on standard error. Each begins with the program's name, as the
// lines of Debian's programs do: "velmor: " for velmor itself, "velmor export: " for a
// subcommand. A hint that follows a fault line and says what to do stands as it is, as
// GNU's "Try '… --help'" does.

/// Writes "velmor: <line>", or "velmor <command>: <line>" when a subcommand says it.
void say(std::string_view command, std::string_view line);

/// Writes the lines of a hint after a fault line, without the name.
void say_hint(std::string_view lines);

}  // namespace velmor
