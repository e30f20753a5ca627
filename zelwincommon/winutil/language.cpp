#include "winutil/language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace internal {

// Japanese when the user's locale (LC_ALL, then LC_MESSAGES, then LANG) starts with "ja".
bool japanese_ui()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return std::strncmp(v, "ja", 2) == 0;
    }
    return false;
}

}  // namespace internal
