// Elapsed times and the date texts of reports.
#include <cstdio>
#include <ctime>

#include "zelcommon/language.h"

// The factor 1e-6 gives seconds where clock() ticks a million times a second, as POSIX lays down.
// This is processor time, not time on the wall.
double pp_time_spent(std::clock_t start) { return static_cast<double>(std::clock() - start) * 1e-6; }

void report_time_diff(const char* label, const std::time_t* later, const std::time_t* earlier)
{
    long long diff = static_cast<long long>(*later) - static_cast<long long>(*earlier);
    if (diff < 0) return;
    // Left-aligned fields put the padding after the number: 12307 seconds print as "3 :25'7 .".
    std::printf("%s %-2lld:%-2lld'%-2lld.\n", label, diff / 3600, (diff % 3600) / 60, diff % 60);
}

char* time_get(p_date_j* date, p_time_j* time)
{
    std::time_t now = std::time(nullptr);
    std::tm* t = std::localtime(&now);
    // Years stay counted from 1900, so 2004 is 104, while months are moved from 0-11 to 1-12.
    date->year = t->tm_year;
    date->month = t->tm_mon + 1;
    date->day = t->tm_mday;
    time->hour = t->tm_hour;
    time->minute = t->tm_min;
    time->second = t->tm_sec;
    // The text lies in a static buffer of the C library that a later asctime call overwrites.
    return std::asctime(t);
}

void copy_date(p_date_j* dest, const p_date_j* src) { *dest = *src; }

// Zero passes, and there is no upper limit.
int DateCheck(p_date_j date) { return date.year >= 0 && date.month >= 0 && date.day >= 0 ? 1 : 0; }

// The buffer must hold ZEL_DATE_STRING_SIZE bytes.
char* DateString(p_date_j date, char* buf)
{
    if (DateCheck(date))
        std::snprintf(buf, ZEL_DATE_STRING_SIZE, "%2d/%2d/%2d", date.year, date.month, date.day);
    else
        std::snprintf(buf, ZEL_DATE_STRING_SIZE, "------");
    return buf;
}

int ppt_date_string(char* buf)
{
    std::time_t now = std::time(nullptr);
    std::tm* t = std::localtime(&now);
    p_date_j today{t->tm_year, t->tm_mon + 1, t->tm_mday};
    DateString(today, buf);
    return 1;
}
