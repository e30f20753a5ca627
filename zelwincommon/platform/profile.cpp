/*
 * Keeps program settings in an INI file through QSettings. Each call works out the path and opens
 * the file afresh, so no state is shared here and a changed environment variable counts from the
 * next call. Integers are stored as decimal text.
 */
#include "zelwincommon/profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QSettings>

#include "zelsupport/number_text.h"

namespace {

std::string program_name()
{
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName().toStdString();
    return program_invocation_short_name ? program_invocation_short_name : "zel";
}

// Section "Window" and entry "Left" give "Window/Left", which QSettings writes as Left under
// [Window].
QString key_of(const char* section, const char* entry)
{
    return QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(entry);
}

}  // namespace

// ZEL_PROFILE_FILE wins outright. A relative XDG_CONFIG_HOME is ignored, since the file would then
// move with the working directory.
std::string ZelProfilePath()
{
    const char* file = std::getenv("ZEL_PROFILE_FILE");
    if (file && *file) return file;
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
        base = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.config";
    return base + "/Tepnor/" + program_name() + ".ini";
}

// The default serves only for null names or an absent entry; text that is no number still goes
// through c_atoi.
int ZelGetProfileInt(const char* section, const char* entry, int defaultValue)
{
    if (!section || !entry) return defaultValue;
    QSettings s(QString::fromStdString(ZelProfilePath()), QSettings::IniFormat);
    QVariant v = s.value(key_of(section, entry));
    if (!v.isValid()) return defaultValue;
    return zelsupport::c_atoi(v.toString().toUtf8().constData());
}

int ZelWriteProfileInt(const char* section, const char* entry, int value)
{
    if (!section || !entry) return 0;
    QSettings s(QString::fromStdString(ZelProfilePath()), QSettings::IniFormat);
    s.setValue(key_of(section, entry), QString::number(value));
    // setValue only changes memory. sync writes the file, so status can report a failed write only
    // after it.
    s.sync();
    return s.status() == QSettings::NoError ? 1 : 0;
}

std::string ZelGetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    std::string def = defaultValue ? defaultValue : "";
    if (!section || !entry) return def;
    QSettings s(QString::fromStdString(ZelProfilePath()), QSettings::IniFormat);
    QVariant v = s.value(key_of(section, entry));
    return v.isValid() ? v.toString().toStdString() : def;
}

// A null value is refused and leaves the stored entry as it was.
int ZelWriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!section || !entry || !value) return 0;
    QSettings s(QString::fromStdString(ZelProfilePath()), QSettings::IniFormat);
    s.setValue(key_of(section, entry), QString::fromUtf8(value));
    s.sync();
    return s.status() == QSettings::NoError ? 1 : 0;
}
