#include "quarnel_settings.h"

#include <QDir>
#include <QSettings>
#include <cstdlib>

#include "construct_job.h"

namespace quarnel_settings {
namespace {

// INTERIM: until the display library's registry store lands.
QSettings& Store()
{
    static QSettings* s = nullptr;
    if (!s) {
        const char* f = std::getenv("ZEL_REGISTRY_FILE");
        s = f ? new QSettings(QString::fromLocal8Bit(f), QSettings::IniFormat)
              : new QSettings(QSettings::IniFormat, QSettings::UserScope, "Tepnor", "registry");
    }
    return *s;
}

QString Name(const char* value) { return QString("Quarnel/") + value; }

bool GetDword(const char* name, int* out)
{
    QVariant v = Store().value(Name(name));
    if (!v.isValid()) return false;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
    *out = static_cast<int>(n);
    return true;
}

void SetDword(const char* name, int v) { Store().setValue(Name(name), v); Store().sync(); }

bool GetString(const char* name, std::string* out)
{
    QVariant v = Store().value(Name(name));
    if (!v.isValid()) return false;
    *out = v.toString().toStdString();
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
    if (!GetDword("SoakPasses", &n) || n < 1) n = 10;
    return n;
}

ZelTinOptions EngineOptions(std::string* warning)
{
    ZelTinOptions o;
    std::string engine;
    if (GetString("Engine", &engine) && !engine.empty() && !ParseEngine(engine, &o.engine)) {
        if (warning) *warning = "setting Engine='" + engine + "' is not auto, staged or scalable; using auto";
        o.engine = ZelTinEngine::Auto;
    }
    int mib = 64;
    if (GetDword("StagedTableLimitMiB", &mib) && mib >= 0) o.staged_table_limit = static_cast<uint64_t>(mib) << 20;
    return o;
}

}  // namespace quarnel_settings
