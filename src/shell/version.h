// The engine's name and version, as --version prints them. The Makefile reads
// ENGINE_VERSION from this file to name the Debian package.
#pragma once

inline constexpr char ENGINE_NAME[] = "Velmora";
inline constexpr char ENGINE_VERSION[] = "0.93";
