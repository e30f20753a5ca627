/*
 * Sets menu labels in the user's language and moves numbers between edit controls and variables.
 * Labels reach an action directly or through a search by command id. Reading checks the text first
 * and converts it only if it passes; otherwise a fixed value stands for "no number".
 */
#include <cstdlib>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVariant>

#include "zelcommon/language.h"
#include "zelcommon/strings_matrix.h"
#include "zelsupport/number_text.h"
#include "zelwincommon/winutil.h"

namespace {

constexpr int kNoInt = -99999999;
constexpr double kNoDouble = -99999999.0;

std::string text_of(CEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

// Depth-first search through the submenus. The zel_command_id property, when set, takes precedence
// over the action's data. The ok flag matters because a failed conversion yields 0, which would
// otherwise match a search for id 0.
QAction* find_action(QMenu* menu, unsigned id)
{
    for (QAction* a : menu->actions()) {
        QVariant prop = a->property("zel_command_id");
        bool ok = false;
        unsigned v = prop.isValid() ? prop.toUInt(&ok) : a->data().toUInt(&ok);
        if (ok && v == id) return a;
        if (a->menu())
            if (QAction* inner = find_action(a->menu(), id)) return inner;
    }
    return nullptr;
}

}  // namespace

bool bSetMenuLabel(CCmdUI* command, const char* japanese, const char* english)
{
    if (!command) return false;
    const char* text = iJapaneseWindows() ? japanese : english;
    command->setText(QString::fromUtf8(text ? text : ""));
    return true;
}

bool bSetMenuLabel(CMenu* menu, unsigned commandId, const char* japanese, const char* english)
{
    if (!menu) return false;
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

// Returns 1 for accepted text and 0 otherwise, when the value becomes kNoInt: "12a" gives
// -99999999. A null edit reads as empty text, and with a null value pointer the call just checks.
short sIntFromEdit(CEdit* edit, int* value)
{
    std::string s = text_of(edit);
    bool ok = isint(s.c_str()) != 0;
    if (value) *value = ok ? zelsupport::c_atoi(s.c_str()) : kNoInt;
    return ok ? 1 : 0;
}

short sDoubleFromEdit(CEdit* edit, double* value)
{
    std::string s = text_of(edit);
    bool ok = isfloat(s.c_str()) != 0;
    if (value) *value = ok ? zelsupport::c_atof(s.c_str()) : kNoDouble;
    return ok ? 1 : 0;
}

void value_set_edit(CEdit* edit, int value)
{
    if (edit) edit->setText(QString::number(value));
}

void value_set_edit(CEdit* edit, double value)
{
    if (edit) edit->setText(QString::fromStdString(zelsupport::fixed6(value)));
}

int zel_is_this_WindowsNT() { return 0; }

int pw_windows_version() { return 1962; }
