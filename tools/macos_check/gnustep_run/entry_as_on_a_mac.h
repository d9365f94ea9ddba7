// Forced in ahead of startup/entry_main.cpp: the entry's desktop is chosen as on a Mac, so this
// program makes the AppKit desktop with the main menu's words exactly as the bundles do. Every header
// the entry reaches is read first, while the system is still Linux; only the entry's own choice of
// desktop then sees __APPLE__.
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/mac/mac_platform.h"
#include "startup/constants.h"
#include "startup/start.h"

#define __APPLE__ 1
