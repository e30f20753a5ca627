// Language selection of the core library's tables and of the window side.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "zelcommon/language.h"

namespace {

// The comparison stops after the prefix's own length, so "ja_JP.UTF-8" and "japanese" both match
// "ja". It is case-sensitive: "jA" does not match.
bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The first of the variables that is set and not empty, as the C library's locale lookup does.
const char* first_set(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* v = std::getenv(name);
        // An empty value is passed over like an unset one, so LC_ALL="" still lets LANG decide.
        if (v && *v) return v;
    }
    return nullptr;
}

}  // namespace

// An unset LANG gives English at once, without a look at PLOTLANG. With LANG=en_US,
// PLOTLANG=japanese still turns the mode to Japanese.
int GetLanguageMode()
{
    const char* lang = std::getenv("LANG");
    if (!lang) return ZEL_LANG_ENGLISH;
    if (starts_with(lang, "ja")) return ZEL_LANG_JAPANESE;
    const char* plotlang = std::getenv("PLOTLANG");
    if (!plotlang) return ZEL_LANG_ENGLISH;
    if (starts_with(plotlang, "japanese") || starts_with(plotlang, "JAPANESE")) return ZEL_LANG_JAPANESE;
    return ZEL_LANG_ENGLISH;
}

const char* GetLangMsg(const char* japanese, const char* english)
{
    return GetLanguageMode() == ZEL_LANG_JAPANESE ? japanese : english;
}

// Only the pointers are copied, so dest shares the texts of the chosen table, and both source
// tables need at least count entries.
int ppu_set_strings(int count, const char** dest, const char* const* japanese, const char* const* english)
{
    const char* const* src = GetLanguageMode() == ZEL_LANG_JAPANESE ? japanese : english;
    for (int i = 0; i < count; ++i) dest[i] = src[i];
    return 1;
}

int ppu_set_messages(int count, j_msg_tbl* dest, const j_msg_tbl* japanese, const j_msg_tbl* english)
{
    const j_msg_tbl* src = GetLanguageMode() == ZEL_LANG_JAPANESE ? japanese : english;
    for (int i = 0; i < count; ++i) dest[i] = src[i];
    return 1;
}

// PLOTLANG plays no part here, and LC_ALL=C hides LANG=ja_JP.
int iJapaneseWindows()
{
    const char* locale = first_set({"LC_ALL", "LC_MESSAGES", "LANG"});
    return locale && starts_with(locale, "ja") ? 1 : 0;
}
