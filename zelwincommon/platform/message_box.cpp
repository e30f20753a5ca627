/*
 * Shows message boxes, or prints them to stderr where no dialog is wanted or possible and takes
 * the answer from a script or from the default button coded in type. One shared Control, guarded
 * by its mutex, holds the mode, the queued answers and the log of boxes. A box picks its mode and
 * answer under the lock, is shown or printed without it, and is then recorded in the optional log
 * file and in memory. The environment sets the mode on first use, unless a caller has chosen a
 * mode or script before that.
 */
#include "zelwincommon/message_box.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

struct Control {
    std::mutex mutex;
    bool initialised = false;
    int mode = ZEL_MB_AUTOMATIC;
    std::deque<int> script;
    std::vector<ZelShownMessage> log;
};

// A function-local static is built on the first call, under the language's own guard, so a box
// raised while other globals are still being constructed finds it ready.
Control& control()
{
    static Control c;
    return c;
}

// Call with c.mutex held. The flag goes up before the variable is read, so an unset or unknown
// value also settles the matter and leaves the automatic mode.
void init_from_environment(Control& c)
{
    if (c.initialised) return;
    c.initialised = true;
    const char* env = std::getenv("ZEL_MESSAGE_BOX");
    if (!env) return;
    if (std::strcmp(env, "stderr") == 0) {
        c.mode = ZEL_MB_TEXT;
    } else if (std::strncmp(env, "script:", 7) == 0) {
        c.mode = ZEL_MB_SCRIPTED;
        // "script:6,7" queues 6, then 7. Reading stops at the first piece that is not a number,
        // and the answers before it stay queued.
        for (const char* p = env + 7; *p;) {
            char* end = nullptr;
            long v = std::strtol(p, &end, 10);
            if (end == p) break;
            c.script.push_back(static_cast<int>(v));
            p = *end == ',' ? end + 1 : end;
        }
    }
}

// The low four bits of type choose the set, and values of 6 and up fall back to a lone OK. The
// order within a set matters: the default button is an index into it, and ask_dialog pairs its
// buttons with these ids by position.
const std::vector<int>& buttons_of(unsigned type)
{
    static const std::vector<int> kButtons[6] = {
        {IDOK},        {IDOK, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
    unsigned kind = type & 0xFu;
    return kButtons[kind < 6 ? kind : 0];
}

const char* button_name(int id)
{
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return "?";
    }
}

// A dialog only where someone can answer it: a widgets application on its own thread and
// a real display.
bool interactive()
{
    // The cast gives null without an application object and also for a console or GUI-only one,
    // neither of which can show widgets.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int ask_dialog(QWidget* parent, const char* text, const char* caption, unsigned type)
{
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(caption));
    box.setText(QString::fromUtf8(text));
    switch (type & 0xF0u) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    const std::vector<int>& ids = buttons_of(type);
    std::vector<QPushButton*> buttons;
    for (int id : ids) {
        QMessageBox::ButtonRole role =
            (id == IDCANCEL || id == IDNO || id == IDABORT) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        buttons.push_back(box.addButton(QString::fromLatin1(button_name(id)), role));
    }
    // Bits 8 to 11 hold the index of the default button. An index past the end means the first
    // button, the same rule as in ZelMessageBoxDefaultAnswer, so dialog and printed box agree.
    size_t def = ((type >> 8) & 0xFu) < ids.size() ? ((type >> 8) & 0xFu) : 0;
    box.setDefaultButton(buttons[def]);
    // Yes/No/Cancel has two buttons in the reject role, which leaves Qt no single candidate for
    // Escape, so Cancel is named outright.
    if (std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end())
        box.setEscapeButton(buttons[std::find(ids.begin(), ids.end(), IDCANCEL) - ids.begin()]);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return ids[i];
    // Reached when the box closed without one of these buttons being clicked: Cancel if there is
    // one, otherwise the default.
    return std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end() ? IDCANCEL : ids[def];
}

// Tabs separate the fields and a newline ends the record, so both are written as two characters.
// The backslash is doubled as well, or a literal backslash followed by n would read back as a
// newline. Null gives an empty field.
std::string escape_field(const char* s)
{
    std::string out;
    for (; s && *s; ++s) {
        if (*s == '\t')
            out += "\\t";
        else if (*s == '\n')
            out += "\\n";
        else if (*s == '\\')
            out += "\\\\";
        else
            out += *s;
    }
    return out;
}

// Opens and closes the file for each box, so a record is on disk even if the program dies later.
// When the file cannot be opened, the box is still answered and kept in memory.
void append_log_file(const ZelShownMessage& m)
{
    const char* path = std::getenv("ZEL_MESSAGE_BOX_LOG");
    if (!path || !*path) return;
    if (FILE* fp = std::fopen(path, "a")) {
        std::fprintf(fp, "%s\t%s\t%u\t%d\n", escape_field(m.caption.c_str()).c_str(),
                     escape_field(m.text.c_str()).c_str(), m.type, m.answer);
        std::fclose(fp);
    }
}

std::string application_caption()
{
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName().toStdString();
    return program_invocation_short_name ? program_invocation_short_name : "";
}

}  // namespace

// For type 0x104 the low bits give 4, the Yes/No set, and bits 8 to 11 give 1, so the answer is
// IDNO. With 0x204 the index 2 is past the end and the answer is IDYES.
int ZelMessageBoxDefaultAnswer(unsigned type)
{
    const std::vector<int>& ids = buttons_of(type);
    unsigned def = (type >> 8) & 0xFu;
    return ids[def < ids.size() ? def : 0];
}

int ZelMessageBox(QWidget* parent, const char* text, const char* caption, unsigned type)
{
    if (!text) text = "";
    if (!caption) caption = "";
    Control& c = control();
    int mode;
    // Stands when the mode is not scripted, and also when the script has run out.
    int answer = ZelMessageBoxDefaultAnswer(type);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        init_from_environment(c);
        mode = c.mode;
        if (mode == ZEL_MB_SCRIPTED && !c.script.empty()) {
            answer = c.script.front();
            c.script.pop_front();
        }
    }
    if (mode == ZEL_MB_AUTOMATIC && interactive()) {
        // The lock must be free here: the dialog runs its own event loop, and a second box or a
        // mode query from that loop would block for good on the same thread.
        answer = ask_dialog(parent, text, caption, type);
    } else {
        std::fprintf(stderr, "%s%s%s\n", caption, *caption ? ": " : "", text);
        // With a single button there was no choice to report.
        if (buttons_of(type).size() > 1) std::fprintf(stderr, "  -> %s\n", button_name(answer));
        std::fflush(stderr);
    }
    ZelShownMessage shown{caption, text, type, answer};
    append_log_file(shown);
    // At 1000 entries the oldest 500 go in one step, so the new box becomes number 501 and the
    // costly shift at the front happens rarely.
    std::lock_guard<std::mutex> lock(c.mutex);
    // A long GUI session that never reads the log keeps only the latest boxes.
    if (c.log.size() >= 1000) c.log.erase(c.log.begin(), c.log.begin() + 500);
    c.log.push_back(std::move(shown));
    return answer;
}

// The temporary caption lives until the call returns, which covers the whole dialog. The third
// argument is ignored.
int AfxMessageBox(const char* text, unsigned type, unsigned)
{
    return ZelMessageBox(nullptr, text, application_caption().c_str(), type);
}

// Even a mode out of range marks the environment as read: the mode then stays as it was, and
// ZEL_MESSAGE_BOX is not consulted later.
void ZelMessageBoxSetMode(int mode)
{
    Control& c = control();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.initialised = true;
    if (mode >= ZEL_MB_AUTOMATIC && mode <= ZEL_MB_SCRIPTED) c.mode = mode;
}

int ZelMessageBoxGetMode()
{
    Control& c = control();
    std::lock_guard<std::mutex> lock(c.mutex);
    init_from_environment(c);
    return c.mode;
}

// Replaces answers still queued instead of adding to them. An empty list gives each box its
// default answer without a dialog.
void ZelMessageBoxScript(const std::vector<int>& answers)
{
    Control& c = control();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.initialised = true;
    c.mode = ZEL_MB_SCRIPTED;
    c.script.assign(answers.begin(), answers.end());
}

// Swapping empties the log under the lock, so a box is handed out once.
std::vector<ZelShownMessage> ZelMessageBoxTakeLog()
{
    Control& c = control();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::vector<ZelShownMessage> out;
    out.swap(c.log);
    return out;
}
