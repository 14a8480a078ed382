// The name and version both protocols announce. They are set once, by the
// project() line of CMakeLists.txt, and reach the program through the header
// the build generates (cmake/kestrove_version.h.in).
#pragma once

#include "kestrove_version.h"

inline constexpr const char* ENGINE_NAME = KESTROVE_NAME;
inline constexpr const char* ENGINE_VERSION = KESTROVE_VERSION;
inline constexpr const char* ENGINE_AUTHOR = "the Kestrove developers";
