/*
 * Builds each message complete with its newline before a single fputs to stderr, so one call
 * carries the whole text.
 */
#include "app/standard_error.h"

#include <cstdio>
#include <string>

namespace velmor {

void say(std::string_view command, std::string_view line) {
  std::string text = "velmor";
  if (!command.empty()) text.append(" ").append(command);
  text.append(": ").append(line).append("\n");
  std::fputs(text.c_str(), stderr);
}

void say_hint(std::string_view lines) {
  std::string text(lines);
  text += '\n';
  std::fputs(text.c_str(), stderr);
}

}  // namespace velmor
