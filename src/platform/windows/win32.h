#pragma once
// The Windows API (with the shell's command-line splitting), without the parts and macros that
// clash with standard C++.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on
