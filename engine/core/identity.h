// The name and version both protocols announce.
#pragma once

inline constexpr const char* ENGINE_NAME = "Kestrove";
inline constexpr const char* ENGINE_VERSION = "4.2.7";
inline constexpr const char* ENGINE_AUTHOR = "the Kestrove developers";
