#pragma once
// Per-user settings in the registry's shape: values under keys such as
// "Software\\Tepnor\\Quarnel", kept by the display library in one file per user
// ($XDG_CONFIG_HOME/Tepnor/registry.txt; $ZEL_SETTINGS_FILE points it elsewhere).
// Getters create a missing key; setters need an existing key (call a getter first).
// All return 1 on success and 0 on any failure, and never show a message.

#include <cstdint>

#include "zelwincommon/export.h"

// DWORD values, read as signed 32-bit.
ZELWINCOMMON_API short sGetRegValue(const char* subKey, const char* valueName, int32_t* value);
ZELWINCOMMON_API short sSetRegValue(const char* subKey, const char* valueName, int32_t value);
// String values; the text and its terminating zero must fit bufferSize bytes.
ZELWINCOMMON_API short sGetRegValue(const char* subKey, const char* valueName, char* buffer, int32_t bufferSize);
ZELWINCOMMON_API short sSetRegValue(const char* subKey, const char* valueName, const char* text);
// Doubles stored as DWORD value x 1000, rounded to the nearest integer (three decimals).
ZELWINCOMMON_API short sGetRegValue(const char* subKey, const char* valueName, double* value);
ZELWINCOMMON_API short sSetRegValue(const char* subKey, const char* valueName, double value);

// The temporary working directory from "Software\\Tepnor\\Tepnor" ("Temporary Drive",
// "Temporary Dir"), 1 when both exist; otherwise the default temporary location and 0.
// Both buffers hold 256 bytes.
ZELWINCOMMON_API short sGetTepnorTempPath(char* drive, char* directory);
