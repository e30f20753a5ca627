/*
 * Reads and writes the workbench's values under one settings key through typed helpers. The
 * getters touch their output only on success, so callers put the default in first and ignore a
 * failed read.
 */
#include "quarnel_settings.h"

#include <QDir>

#include "construct_job.h"
#include "library_deps.h"

namespace quarnel_settings {
namespace {

bool GetDword(const char* name, int* out)
{
    int32_t v = 0;
    if (sGetRegValue(kKey, name, &v) != 1) return false;
    *out = v;
    return true;
}

void SetDword(const char* name, int v)
{
    int32_t dummy = 0;
    sGetRegValue(kKey, name, &dummy);  // setters need the key, which a getter creates
    sSetRegValue(kKey, name, static_cast<int32_t>(v));
}

bool GetString(const char* name, std::string* out)
{
    char buf[1024];
    if (sGetRegValue(kKey, name, buf, static_cast<int32_t>(sizeof buf)) != 1) return false;
    *out = buf;
    return true;
}

}  // namespace

Placement LoadPlacement()
{
    Placement p;
    GetDword("Left", &p.left);
    GetDword("Top", &p.top);
    GetDword("Width", &p.width);
    GetDword("Height", &p.height);
    return p;
}

void SavePlacement(const Placement& p)
{
    SetDword("Left", p.left);
    SetDword("Top", p.top);
    SetDword("Width", p.width);
    SetDword("Height", p.height);
}

std::string SampleFolder()
{
    std::string folder;
    if (GetString("SampleFolder", &folder) && !folder.empty()) return folder;
    return (QDir::homePath() + "/agent").toStdString();
}

int SoakPasses()
{
    int n = 10;
    // Zero and negative counts fall back to 10 as well, so the result is at least 1.
    if (!GetDword("SoakPasses", &n) || n < 1) n = 10;
    return n;
}

ZelTinOptions EngineOptions(std::string* warning)
{
    ZelTinOptions o;
    std::string engine;
    // A missing or empty value keeps the option's own default without a warning.
    if (GetString("Engine", &engine) && !engine.empty() && !ParseEngine(engine, &o.engine)) {
        if (warning) *warning = "setting Engine='" + engine + "' is not auto, staged or scalable; using auto";
        o.engine = ZelTinEngine::Auto;
    }
    int mib = 64;
    // Widened to 64 bits before the shift, so 4096 MiB does not overflow; 64 gives 67108864 bytes.
    // Zero is accepted, while a negative value leaves the default limit.
    if (GetDword("StagedTableLimitMiB", &mib) && mib >= 0) o.staged_table_limit = static_cast<uint64_t>(mib) << 20;
    return o;
}

}  // namespace quarnel_settings
