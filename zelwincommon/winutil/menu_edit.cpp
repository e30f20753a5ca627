#include <cctype>
#include <cstdlib>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVariant>

#include "platform/text_io.h"
#include "winutil/language.h"
#include "zelwincommon/winutil.h"

namespace {

constexpr int kNoInt = -99999999;
constexpr double kNoDouble = -99999999.0;

// A number as the edit helpers accept it: a digit or '-' first, then digits (and for a
// double at most one '.'), at least one digit in all.
bool accepts(const std::string& s, bool allowPoint)
{
    if (s.empty() || !(std::isdigit((unsigned char)s[0]) || s[0] == '-'))
        return false;
    bool digit = std::isdigit((unsigned char)s[0]) != 0, point = false;
    for (size_t i = 1; i < s.size(); ++i) {
        if (std::isdigit((unsigned char)s[i]))
            digit = true;
        else if (allowPoint && s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::string text_of(CEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

QAction* find_action(QMenu* menu, unsigned id)
{
    for (QAction* a : menu->actions()) {
        QVariant prop = a->property("zel_command_id");
        bool ok = false;
        unsigned v = prop.isValid() ? prop.toUInt(&ok) : a->data().toUInt(&ok);
        if (ok && v == id)
            return a;
        if (a->menu())
            if (QAction* inner = find_action(a->menu(), id))
                return inner;
    }
    return nullptr;
}

}  // namespace

bool bSetMenuLabel(CCmdUI* command, const char* japanese, const char* english)
{
    if (!command)
        return false;
    const char* text = internal::japanese_ui() ? japanese : english;
    command->setText(QString::fromUtf8(text ? text : ""));
    return true;
}

bool bSetMenuLabel(CMenu* menu, unsigned commandId, const char* japanese, const char* english)
{
    if (!menu)
        return false;
    QAction* a = find_action(menu, commandId);
    return a ? bSetMenuLabel(a, japanese, english) : false;
}

int value_from_edit(CEdit* edit)
{
    int v;
    sIntFromEdit(edit, &v);
    return v;
}

double float_from_edit(CEdit* edit)
{
    double v;
    sDoubleFromEdit(edit, &v);
    return v;
}

short sIntFromEdit(CEdit* edit, int* value)
{
    std::string s = text_of(edit);
    bool ok = accepts(s, false);
    if (value)
        *value = ok ? internal::c_atoi(s.c_str()) : kNoInt;
    return ok ? 1 : 0;
}

short sDoubleFromEdit(CEdit* edit, double* value)
{
    std::string s = text_of(edit);
    bool ok = accepts(s, true);
    if (value)
        *value = ok ? internal::c_atof(s.c_str()) : kNoDouble;
    return ok ? 1 : 0;
}

void value_set_edit(CEdit* edit, int value)
{
    if (edit)
        edit->setText(QString::number(value));
}

void value_set_edit(CEdit* edit, double value)
{
    if (edit)
        edit->setText(QString::fromStdString(internal::fixed6(value)));
}

int zel_is_this_WindowsNT() { return 0; }

int pw_windows_version() { return 1962; }
