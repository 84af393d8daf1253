#pragma once
#include "ui/mask_context.h"

namespace velmor {

/// The pocket calculator in window 2: keyboard and mouse keys, one display line; it
/// returns when the user closes it with Esc or the right mouse button.
void calculator(App& app);

}  // namespace velmor
