#pragma once
// Message boxes of our layer. With an interactive GUI application on its own thread they are
// QMessageBox dialogs; otherwise (batch runs, the offscreen platform, other threads) the text
// goes to standard error and the default button is the answer, so nothing ever waits for a
// user who is not there. Tests script the answers.
//
// ZEL_MESSAGE_BOX=stderr forces the text mode; ZEL_MESSAGE_BOX=script:6,7,1 answers the next
// boxes in turn (then the defaults); ZEL_MESSAGE_BOX_LOG=FILE appends every box shown to FILE,
// one line "caption<TAB>text<TAB>type<TAB>answer" (tabs and line feeds escaped).

#include <string>
#include <vector>

#include "zelwincommon/export.h"

class QWidget;

// Box types (buttons | icon | default button).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A box with the application's name as caption; returns the button chosen.
ZELWINCOMMON_API int AfxMessageBox(const char* text, unsigned type = MB_OK, unsigned helpId = 0);
// A box over a parent window (may be null) with its own caption.
ZELWINCOMMON_API int ZelMessageBox(QWidget* parent, const char* text, const char* caption, unsigned type);
// The button a box of this type answers when no one can be asked.
ZELWINCOMMON_API int ZelMessageBoxDefaultAnswer(unsigned type);

// Modes for programs and tests (the environment variable sets the first mode).
inline constexpr int ZEL_MB_AUTOMATIC = 0;
inline constexpr int ZEL_MB_TEXT = 1;
inline constexpr int ZEL_MB_SCRIPTED = 2;
ZELWINCOMMON_API void ZelMessageBoxSetMode(int mode);
ZELWINCOMMON_API int ZelMessageBoxGetMode();
// Scripted mode with these answers in turn; when they run out, the default answers.
ZELWINCOMMON_API void ZelMessageBoxScript(const std::vector<int>& answers);

struct ZelShownMessage {
    std::string caption;
    std::string text;
    unsigned type;
    int answer;
};
// The boxes shown since the last call (every mode keeps them).
ZELWINCOMMON_API std::vector<ZelShownMessage> ZelMessageBoxTakeLog();
