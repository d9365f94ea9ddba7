#pragma once

// Whether something composites the screen. Without a compositor, X shows a translucent window's
// clear pixels as black, so such windows must be cut to their visible pixels instead.

namespace purrl::platform::qt {

bool compositor_active();

}  // namespace purrl::platform::qt
