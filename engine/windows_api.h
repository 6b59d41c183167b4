// The Windows API for the engine's Windows code, without the macros that
// clash with the standard library (min, max) or that it never needs.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
