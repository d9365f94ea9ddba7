#pragma once

// The Qt desktop. Kept free of Qt headers so the entry points stay plain C++.

#include <memory>

#include "platform/platform.h"

namespace purrl::platform {

// Creates the application object; call it once, after the lock is taken and the log is open.
std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv);

}  // namespace purrl::platform
