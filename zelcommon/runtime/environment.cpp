// Switches and places the core library reads from the environment.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zelcommon/language.h"

namespace {

bool switched_on(const char* value)
{
    return value && (std::strcmp(value, "on") == 0 || std::strcmp(value, "ON") == 0);
}

}  // namespace

// out must hold ZEL_EXENAME_SIZE bytes, as the whole field is cleared. It stays untouched without
// PLOTHOME, and is left empty when the path is too long.
int ppu_set_exename(const char* program, char* out)
{
    const char* home = std::getenv("PLOTHOME");
    if (!home) return ZEL_NO_PLOTHOME;
    std::memset(out, 0, ZEL_EXENAME_SIZE);
    char path[ZEL_EXENAME_SIZE];
    int n = std::snprintf(path, sizeof path, "%s/%s/%s", home, "bin", program);
    // n does not count the NUL, so a length equal to the field size is already too long.
    if (n < 0 || n >= ZEL_EXENAME_SIZE) return ZEL_NAME_TOO_LONG;
    std::memcpy(out, path, static_cast<size_t>(n) + 1);
    return 1;
}

unsigned char ppt_debug_mode() { return switched_on(std::getenv("PLOTDEBUG")) ? 1 : 0; }

unsigned char ppt_monitor_mode()
{
    const char* value = std::getenv("PLOTMNTR");
    if (!value)
        std::printf("環境変数PLOTMNTRが設定されていない........\n");
    else
        std::printf("環境変数PLOTMNTRは%s........\n", value);
    return switched_on(value) ? 1 : 0;
}

// Returns -1 when the variable is unset and -2 when it has no colon. Otherwise only the final
// character counts: "host:12" gives 2, and "host:" gives 0.
int GetPLOTDISPLAY()
{
    const char* value = std::getenv("PLOTDISPLAY");
    if (!value) return -1;
    // The value is examined as a string of at most 255 characters.
    size_t len = strnlen(value, 255);
    const void* colon = nullptr;
    for (size_t i = len; i-- > 0;)
        if (value[i] == ':') {
            colon = value + i;
            break;
        }
    if (!colon) return -2;
    // A colon was found, so len is at least 1 here.
    char last = value[len - 1];
    return last >= '0' && last <= '9' ? last - '0' : 0;
}
