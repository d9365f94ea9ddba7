// For the Linux check of the portable C++ as a Mac compiles it, never on a Mac: the one call of
// Apple's <mach-o/dyld.h> that the program makes, with the signature of Apple's SDK.
#pragma once

#include <stdint.h>

extern "C" int _NSGetExecutablePath(char* buf, uint32_t* bufsize);
