// For the Linux check of the portable C++ as a Mac compiles it, never on a Mac: the calls of
// Apple's <xlocale.h> that the program makes, with the signatures of Apple's SDK.
#pragma once

#include <locale.h>

extern "C" double strtod_l(const char* text, char** end, locale_t locale);
