#pragma once
#include <optional>
#include <variant>

#include "terminal/keys.h"
#include "terminal/screen_model.h"

namespace velmor {

/// A change of a mouse button, or a move, at a screen cell (1-based).
struct MouseEvent {
  enum class Kind { Press, Release, Move };
  Kind kind = Kind::Move;
  int button = 1;  ///< 1 left, 3 right
  int row = 1;
  int col = 1;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

using InputEvent = std::variant<Key, MouseEvent>;

/// The seam between the program and a real terminal: no code outside a backend
/// talks to the terminal itself.
class Terminal {
 public:
  virtual ~Terminal() = default;
  /// Shows the model; a backend may draw only what changed since the last call.
  virtual void render(const ScreenModel& model) = 0;
  /// The next input event, or nothing when none is waiting. Never blocks.
  virtual std::optional<InputEvent> poll_event() = 0;
  /// Blocks until an input event is waiting (a resize is handled inside).
  virtual void wait_event() = 0;
  virtual void beep() = 0;
  virtual bool has_mouse() const = 0;
};

}  // namespace velmor
