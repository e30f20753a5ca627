/*
 * Formats printf-style messages and shows them in message boxes or in the status bar. The variadic
 * entry points share one bounded formatter, and their boxes differ in buttons, caption, language
 * and bell. The memory message adds a report of system figures to its text. Status bar text goes
 * to a named pane of the main window if there is one, else to the bar itself.
 */
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include "zelcommon/language.h"
#include "zelwincommon/winutil.h"

namespace {

// Every message is formatted into at most 256 bytes; a cut never leaves half a character.
std::string format_bounded(const char* format, va_list args)
{
    char buf[256];
    if (!format) return std::string();
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) return std::string();
    size_t len = std::strlen(buf);
    // vsnprintf returns the length the full text would have had, so 256 or more means a cut. The
    // code then steps back over continuation bytes to the lead byte and drops that character if
    // some of its bytes are missing. With 254 letters and a three-byte character, one lead byte is
    // left at index 254; need is 3, so len goes from 255 back to 254.
    if (static_cast<size_t>(n) >= sizeof buf) {
        size_t i = len;
        while (i > 0 && (static_cast<unsigned char>(buf[i - 1]) & 0xC0) == 0x80) --i;
        if (i > 0 && (static_cast<unsigned char>(buf[i - 1]) & 0x80)) {
            unsigned char lead = static_cast<unsigned char>(buf[i - 1]);
            size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (len - (i - 1) < need) len = i - 1;
        }
    }
    return std::string(buf, len);
}

// The bell of a message: the desktop's beep where there is a desktop; batch runs stay quiet
// (a bell character would land in their output).
void bell()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

unsigned long long mb(unsigned long long bytes) { return bytes >> 20; }

std::string memory_report()
{
    struct sysinfo si {};
    sysinfo(&si);
    // sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as single bytes.
    const unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
    const unsigned long long total = si.totalram * unit, avail = (si.freeram + si.bufferram) * unit;
    const unsigned long long swap_total = si.totalswap * unit, swap_free = si.freeswap * unit;
    // With 8 GB in all and 2 GB available the load is 100 - 25 = 75 percent. A total of 0, as when
    // sysinfo fails, gives 0 instead of a division by zero.
    int load = total ? static_cast<int>(100 - avail * 100 / total) : 0;
    // The address space: the process's limit, else what the machine can back.
    struct rlimit rl {};
    unsigned long long vm_total = total + swap_total, vm_avail = avail + swap_free;
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
        vm_total = rl.rlim_cur;
        vm_avail = rl.rlim_cur;
    }
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "\n\nメモリー負荷         %d%%"
                  "\n物理メモリーの空き   %4llu/%4lluMB"
                  "\nページファイルの空き  %4llu/%4lluMB"
                  "\n仮想メモリーの空き    %4llu/%4lluMB",
                  load, mb(avail), mb(total), mb(swap_free), mb(swap_total), mb(vm_avail), mb(vm_total));
    return buf;
}

// Prefers the active window and falls back on the first main window among the top-level widgets.
// Null without a widgets application or without a main window, which callers must check.
QMainWindow* main_window()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    if (auto* w = qobject_cast<QMainWindow*>(QApplication::activeWindow())) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mw = qobject_cast<QMainWindow*>(w)) return mw;
    return nullptr;
}

}  // namespace

void ZelWinMsg(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_bounded(format, ap);
    va_end(ap);
    bell();
    AfxMessageBox(text.c_str(), MB_OK);
}

void ZelWinMsg(unsigned boxType, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_bounded(format, ap);
    va_end(ap);
    bell();
    AfxMessageBox(text.c_str(), boxType);
}

// One argument list serves whichever text is chosen, so both formats must take the same arguments
// in the same order.
void ZelWinMsgEj(const char* japanese, const char* english, ...)
{
    va_list ap;
    va_start(ap, english);
    std::string text = format_bounded(iJapaneseWindows() ? japanese : english, ap);
    va_end(ap);
    bell();
    AfxMessageBox(text.c_str(), MB_OK);
}

void zel_win_message(CWnd* window, const char* caption, unsigned boxType, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_bounded(format, ap);
    va_end(ap);
    bell();
    ZelMessageBox(window ? window->GetWidget() : nullptr, text.c_str(), caption, boxType);
}

int zel_win_ok_cancel_message(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_bounded(format, ap);
    va_end(ap);
    bell();
    return AfxMessageBox(text.c_str(), MB_OKCANCEL);
}

int ZelWinYesNoMsg(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_bounded(format, ap);
    va_end(ap);
    return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION);
}

void zel_win_memory_trouble_msg(CWnd*, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    // The report is appended after formatting, so its percent sign is not read as a conversion and
    // the 256-byte limit does not cut it.
    std::string text = format_bounded(format, ap) + memory_report();
    va_end(ap);
    bell();
    AfxMessageBox(text.c_str(), MB_OK);
}

int zel_status_bar_message(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_bounded(format, ap);
    va_end(ap);
    QMainWindow* w = main_window();
    if (!w) return 0;
    QStatusBar* bar = w->statusBar();
    if (auto* pane = bar->findChild<QLabel*>(QStringLiteral("zel_pane_0"))) {
        pane->setText(QString::fromUtf8(text.c_str()));
        // Paints at once, since a caller busy with a long computation would not return to the
        // event loop to show the text.
        pane->repaint();
    } else {
        bar->showMessage(QString::fromUtf8(text.c_str()));
        bar->repaint();
    }
    return 1;
}
