/*
 * Lets the user pick a folder through Qt's dialog and copies the path into the caller's buffers.
 * The overloads build on the one with a single path buffer: it returns 1 for a choice, and 2 if no
 * dialog can be shown, nothing was chosen or the path does not fit.
 */
#include <cstring>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QThread>

#include "zelcommon/language.h"
#include "zelwincommon/winutil.h"

namespace {

// The extra byte is for the terminating zero.
bool fits(const std::string& s, int size) { return size > 0 && s.size() + 1 <= static_cast<size_t>(size); }

// The same rule as the message boxes: a dialog only where someone can answer it.
bool can_ask()
{
    // The cast gives null without an application object or with one that has no widgets. Widgets
    // may be used only from the application's own thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread() || ZelMessageBoxGetMode() != ZEL_MB_AUTOMATIC) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int ZelSelectDirectory(QWidget* owner, const char* title, char* path, int pathSize)
{
    if (!path || pathSize <= 0 || !can_ask()) return 2;
    QString dir = QFileDialog::getExistingDirectory(owner, QString::fromUtf8(title ? title : ""));
    std::string chosen = dir.toStdString();
    if (chosen.empty() || !fits(chosen, pathSize)) return 2;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 1;
}

int ZelSelectDirectory(QWidget* owner, const char* title, char* drive, int driveSize, char* directory,
                       int directorySize)
{
    if (!drive || driveSize <= 0 || !directory || directorySize <= 0) return 2;
    std::string buf(4096, '\0');
    int rc = ZelSelectDirectory(owner, title, buf.data(), static_cast<int>(buf.size()));
    if (rc != 1) return rc;
    // Cuts the buffer down to the path, so that fits measures its length and not all 4096 bytes.
    buf.resize(std::strlen(buf.c_str()));
    // Checked before either output is written, so a path that is too long leaves both buffers as
    // they were.
    if (!fits(buf, directorySize)) return 2;
    drive[0] = '\0';  // no drives on this system
    std::memcpy(directory, buf.c_str(), buf.size() + 1);
    return 1;
}

int ZelSelectDirectoryEj(QWidget* owner, const char* japanese, const char* english, char* drive, int driveSize,
                         char* directory, int directorySize)
{
    return ZelSelectDirectory(owner, iJapaneseWindows() ? japanese : english, drive, driveSize, directory,
                              directorySize);
}
