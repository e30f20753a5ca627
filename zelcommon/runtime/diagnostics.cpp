// Diagnostic prints of the computational code.
#include <cstdarg>
#include <cstdio>

#include "zelcommon/language.h"

void DbgPrintf(const char* module, const char* routine, const char* format, ...)
{
    // Names are padded to 20 columns but not cut, so longer ones shift the message; a null name
    // prints as blanks.
    std::fprintf(stderr, "[[%-20s] %-20s]: ", module ? module : "", routine ? routine : "");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void DbgFprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
}

void pp_bell()
{
    std::fputs("\a", stdout);
    // Without a newline the bell could wait in the stdout buffer.
    std::fflush(stdout);
}
