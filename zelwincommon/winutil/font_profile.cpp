/*
 * Stores a font's LOGFONT in a profile section, one entry per field, and rebuilds a font from it.
 * One table drives both directions, so a number is read back under the key it was saved with; the
 * face name, being text, is handled beside it. Loading starts from the system font, whose values
 * stand in for missing entries.
 */
#include <cstring>
#include <string>

#include "zelwincommon/profile.h"
#include "zelwincommon/winutil.h"

namespace {

struct IntEntry {
    const char* name;
    int (*get)(const LOGFONT&);
    void (*set)(LOGFONT&, int);
};

// The key comes from the member's own name, so lfHeight is stored as "FONT lfHeight". The setter
// casts back to the member's type, which is a single byte for some fields.
#define ZEL_FONT_ENTRY(member)                                           \
    IntEntry                                                             \
    {                                                                    \
        "FONT " #member, [](const LOGFONT& f) { return (int)f.member; }, \
            [](LOGFONT& f, int v) { f.member = (decltype(f.member))v; }  \
    }

const IntEntry kEntries[] = {
    ZEL_FONT_ENTRY(lfHeight),         ZEL_FONT_ENTRY(lfWidth),         ZEL_FONT_ENTRY(lfEscapement),
    ZEL_FONT_ENTRY(lfOrientation),    ZEL_FONT_ENTRY(lfWeight),        ZEL_FONT_ENTRY(lfItalic),
    ZEL_FONT_ENTRY(lfUnderline),      ZEL_FONT_ENTRY(lfStrikeOut),     ZEL_FONT_ENTRY(lfCharSet),
    ZEL_FONT_ENTRY(lfOutPrecision),   ZEL_FONT_ENTRY(lfClipPrecision), ZEL_FONT_ENTRY(lfQuality),
    ZEL_FONT_ENTRY(lfPitchAndFamily),
};

}  // namespace

int zel_save_font_profile(const char* section, const CFont* font)
{
    LOGFONT lf;
    if (!section || !font || !font->GetLogFont(&lf)) return 0;
    for (const IntEntry& e : kEntries) ZelWriteProfileInt(section, e.name, e.get(lf));
    ZelWriteProfileString(section, "FONT lfFaceName", lf.lfFaceName);
    return 1;
}

int zel_load_font_profile(const char* section, CFont* font)
{
    if (!section || !font) return 0;
    LOGFONT lf;
    static_cast<const CFont*>(ZelStockObject(SYSTEM_FONT))->GetLogFont(&lf);
    for (const IntEntry& e : kEntries) e.set(lf, ZelGetProfileInt(section, e.name, e.get(lf)));
    std::string face = ZelGetProfileString(section, "FONT lfFaceName", lf.lfFaceName);
    // Clearing first and copying at most size minus one bytes keeps the name terminated, with
    // zeros to the end of the field.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    // The font may already hold an object, which has to go before a new one is created in it.
    font->DeleteObject();
    return font->CreateFontIndirect(&lf);
}
