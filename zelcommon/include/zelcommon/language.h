#pragma once
// Language, environment switches, error texts, diagnostics, time and date texts, sort comparators.
// Nothing here keeps state: every query reads the environment again.

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "zelcommon/export.h"

// ---- language ------------------------------------------------------------------------------

inline constexpr int ZEL_LANG_ENGLISH = 5;
inline constexpr int ZEL_LANG_JAPANESE = 6;

// 6 when LANG begins with "ja", or (LANG set) PLOTLANG begins with "japanese" or "JAPANESE"; else 5.
ZELCOMMON_API int GetLanguageMode();
// The Japanese text in language mode 6, else the English one; nothing is copied.
ZELCOMMON_API const char* GetLangMsg(const char* japanese, const char* english);
inline char* GetLangMsg(char* japanese, char* english)
{
    return const_cast<char*>(GetLangMsg(static_cast<const char*>(japanese), static_cast<const char*>(english)));
}

// One entry of a bilingual message table: a block copied whole; its layout belongs to its user.
struct j_msg_tbl {
    char bytes[448];
};
static_assert(sizeof(j_msg_tbl) == 448);

// Copy count string pointers / table entries of the current language into dest; return 1.
ZELCOMMON_API int ppu_set_strings(int count, const char** dest, const char* const* japanese,
                                  const char* const* english);
ZELCOMMON_API int ppu_set_messages(int count, j_msg_tbl* dest, const j_msg_tbl* japanese, const j_msg_tbl* english);

// 1 when the user's locale (LC_ALL, else LC_MESSAGES, else LANG) is Japanese ("ja..."), else 0.
// This is the switch of the window side, separate from GetLanguageMode.
ZELCOMMON_API int iJapaneseWindows();

// ---- environment ---------------------------------------------------------------------------

inline constexpr int ZEL_EXENAME_SIZE = 128;  // the buffer of ppu_set_exename
inline constexpr int ZEL_NO_PLOTHOME = 16;

// "$PLOTHOME/bin/<program>" into a buffer of ZEL_EXENAME_SIZE bytes: 1; 16 when PLOTHOME is unset
// (buffer untouched); ZEL_NAME_TOO_LONG when the path does not fit (buffer cleared).
ZELCOMMON_API int ppu_set_exename(const char* program, char* out);
// 1 when PLOTDEBUG / PLOTMNTR is exactly "on" or "ON". ppt_monitor_mode also reports the value.
ZELCOMMON_API unsigned char ppt_debug_mode();
ZELCOMMON_API unsigned char ppt_monitor_mode();
// The last character of PLOTDISPLAY as a digit; -1 when unset, -2 when it holds no ':'.
ZELCOMMON_API int GetPLOTDISPLAY();

// ---- error codes and their texts -----------------------------------------------------------

inline constexpr int ZEL_OK = 1;
inline constexpr int ZEL_READ_FAILED = 40;
inline constexpr int ZEL_WRITE_FAILED = 41;
inline constexpr int ZEL_CANNOT_OPEN = 42;
inline constexpr int ZEL_CANNOT_CREATE = 43;
inline constexpr int ZEL_WRONG_FILE = 44;
inline constexpr int ZEL_UNKNOWN_TAG = 47;
inline constexpr int ZEL_MALFORMED = 48;
// A composed path or name does not fit its field (never truncated).
inline constexpr int ZEL_NAME_TOO_LONG = 49;
inline constexpr int ZEL_NO_MEMORY = 51;
inline constexpr int ZEL_TOO_MANY_POINTS = 52;

// Japanese texts are UTF-8; the longest takes 72 bytes. The buffer must hold ZEL_ERROR_MSG_SIZE bytes.
inline constexpr int ZEL_ERROR_MSG_SIZE = 80;
// The text of a code into buf; 45 and 46 leave buf unchanged. Returns buf.
ZELCOMMON_API char* zel_error_msg(int code, char* buf);

// ---- diagnostics ---------------------------------------------------------------------------

// "[[module              ] routine             ]: " and the message, on standard error.
ZELCOMMON_API void DbgPrintf(const char* module, const char* routine, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
ZELCOMMON_API void DbgFprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "\a" on standard output, flushed.
ZELCOMMON_API void pp_bell();

// ---- time and date -------------------------------------------------------------------------

// Year in years since 1900, month 1..12, day 1..31. Valid when all three are zero or greater.
struct p_date_j {
    int32_t year;
    int32_t month;
    int32_t day;
};
struct p_time_j {
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Processor clock ticks since start (std::clock), times 1e-6.
ZELCOMMON_API double pp_time_spent(std::clock_t start);
// "%s %-2d:%-2d'%-2d.\n" with label, hours, minutes, seconds of later - earlier; nothing if negative.
ZELCOMMON_API void report_time_diff(const char* label, const std::time_t* later, const std::time_t* earlier);
// Local date and time now; returns the standard 26-byte text (shared static buffer, not reentrant).
ZELCOMMON_API char* time_get(p_date_j* date, p_time_j* time);
ZELCOMMON_API void copy_date(p_date_j* dest, const p_date_j* src);
ZELCOMMON_API int DateCheck(p_date_j date);
// "%2d/%2d/%2d" (year, month, day) or "------"; buf holds ZEL_DATE_STRING_SIZE bytes.
inline constexpr int ZEL_DATE_STRING_SIZE = 36;
ZELCOMMON_API char* DateString(p_date_j date, char* buf);
// Today as "%2d/%2d/%2d" into a buffer of ZEL_DATE_STRING_SIZE bytes; returns 1.
ZELCOMMON_API int ppt_date_string(char* buf);

// ---- comparators for qsort: negative, zero or positive, never overflowing ----------------------

// Elements are char*: the strings compared without regard to ASCII case.
ZELCOMMON_API int ZelCompare(const void* a, const void* b);
ZELCOMMON_API int int_compare(const void* a, const void* b);
ZELCOMMON_API int dbl_compare(const void* a, const void* b);
