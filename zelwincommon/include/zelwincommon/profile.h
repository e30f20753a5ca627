#pragma once
// The application profile: one INI file per program, sections of named entries.
// File: $ZEL_PROFILE_FILE when set, else $XDG_CONFIG_HOME/Tepnor/<program>.ini
// (default ~/.config/Tepnor/), <program> being the application name.

#include <string>

#include "zelwincommon/export.h"

// The entry as an integer (a leading number, as atoi reads it), or the default when missing.
ZELWINCOMMON_API int ZelGetProfileInt(const char* section, const char* entry, int defaultValue);
ZELWINCOMMON_API int ZelWriteProfileInt(const char* section, const char* entry, int value);
ZELWINCOMMON_API std::string ZelGetProfileString(const char* section, const char* entry, const char* defaultValue);
ZELWINCOMMON_API int ZelWriteProfileString(const char* section, const char* entry, const char* value);
ZELWINCOMMON_API std::string ZelProfilePath();
