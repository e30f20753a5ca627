/*
 * Reads and writes integers, strings and decimal numbers as typed values in the settings store.
 * The getters check the stored kind and leave the output untouched on failure; decimals go through
 * the integer overloads as thousandths. The temporary path lookup builds on the string getter and
 * has a fallback of its own.
 */
#include "zelwincommon/registry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/settings_store.h"
#include "zelcommon/files.h"

namespace {

using internal::SettingsStore;
using internal::StoredValue;

bool usable(const char* subKey, const char* valueName) { return subKey && valueName; }

// Opening a key for reading creates it, as the getters' contract says.
std::optional<StoredValue> get_value(const char* subKey, const char* valueName)
{
    SettingsStore store;
    if (!store.CreateKey(subKey)) return std::nullopt;
    return store.Get(subKey, valueName);
}

// All or nothing: "abc" needs 4 bytes with its terminator, and with a size of 3 nothing is
// written.
bool copy_out(const std::string& text, char* buffer, size_t size)
{
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

short sGetRegValue(const char* subKey, const char* valueName, int32_t* value)
{
    if (!usable(subKey, valueName) || !value) return 0;
    std::optional<StoredValue> v = get_value(subKey, valueName);
    if (!v || v->kind != StoredValue::kDword) return 0;
    *value = v->dword;
    return 1;
}

short sSetRegValue(const char* subKey, const char* valueName, int32_t value)
{
    if (!usable(subKey, valueName)) return 0;
    StoredValue v;
    v.kind = StoredValue::kDword;
    v.dword = value;
    return SettingsStore().Set(subKey, valueName, v) ? 1 : 0;
}

short sGetRegValue(const char* subKey, const char* valueName, char* buffer, int32_t bufferSize)
{
    if (!usable(subKey, valueName) || !buffer || bufferSize <= 0) return 0;
    std::optional<StoredValue> v = get_value(subKey, valueName);
    // A C string would end at an embedded zero byte, so such text is refused rather than returned
    // cut short.
    if (!v || v->kind != StoredValue::kString || v->text.find('\0') != std::string::npos) return 0;
    return copy_out(v->text, buffer, static_cast<size_t>(bufferSize)) ? 1 : 0;
}

short sSetRegValue(const char* subKey, const char* valueName, const char* text)
{
    if (!usable(subKey, valueName) || !text) return 0;
    StoredValue v;
    v.kind = StoredValue::kString;
    v.text = text;
    return SettingsStore().Set(subKey, valueName, v) ? 1 : 0;
}

short sGetRegValue(const char* subKey, const char* valueName, double* value)
{
    int32_t stored = 0;
    if (!value || !sGetRegValue(subKey, valueName, &stored)) return 0;
    *value = stored / 1000.0;
    return 1;
}

short sSetRegValue(const char* subKey, const char* valueName, double value)
{
    // Rounded, not truncated: 1.001 x 1000 is 1000.9999999999999 in binary.
    // The product in long double, so that it is not itself rounded onto a tie.
    double scaled = static_cast<double>(std::roundl(static_cast<long double>(value) * 1000.0L));
    // Stated as what must hold, so that NaN, which fails both comparisons, is refused too. A value
    // of 2.5 is stored as 2500, and the largest that fits is 2147483.647.
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return 0;
    // The cast selects the int32_t overload; passing the double would call this same function
    // again.
    return sSetRegValue(subKey, valueName, static_cast<int32_t>(scaled));
}

// Both buffers must hold at least 256 bytes. Returns 1 when drive and directory both come from the
// settings, and 0 when TmpFileLoc was asked instead.
short sGetTepnorTempPath(char* drive, char* directory)
{
    if (!drive || !directory) return 0;
    std::memset(drive, 0, 256);
    std::memset(directory, 0, 256);
    const char* key = "Software\\Tepnor\\Tepnor";
    if (sGetRegValue(key, "Temporary Drive", drive, 256) && sGetRegValue(key, "Temporary Dir", directory, 256))
        return 1;
    // The drive may already be filled when the directory is missing, so both are cleared to avoid
    // mixing the two sources.
    std::memset(drive, 0, 256);
    std::memset(directory, 0, 256);
    TmpFileLoc(drive, directory);
    return 0;
}
