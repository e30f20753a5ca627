#pragma once
// Small shared services of the programs: bilingual messages, menu labels, numbers in edit
// controls, fonts in the profile, folder choice, the platform check, area names and paths.
// Texts the user sees are Japanese on a Japanese system (the user's locale starts with "ja")
// and English otherwise.

#include <cstdint>

#include "zelwincommon/export.h"
#include "zelwincommon/gdi.h"
#include "zelwincommon/message_box.h"
#include "zelwincommon/window.h"

class QAction;
class QMenu;
class QLineEdit;
using CEdit = QLineEdit;
using CCmdUI = QAction;
using CMenu = QMenu;

#define ZEL_PRINTF(f, a) __attribute__((format(printf, f, a)))

// Messages: formatted into 256 bytes at most; all but ZelWinYesNoMsg ring the bell first.
ZELWINCOMMON_API void ZelWinMsg(const char* format, ...) ZEL_PRINTF(1, 2);
ZELWINCOMMON_API void ZelWinMsg(unsigned boxType, const char* format, ...) ZEL_PRINTF(2, 3);
// The format of the user's language, with the arguments that follow the two formats.
ZELWINCOMMON_API void ZelWinMsgEj(const char* japanese, const char* english, ...);
ZELWINCOMMON_API void zel_win_message(CWnd* window, const char* caption, unsigned boxType, const char* format, ...)
    ZEL_PRINTF(4, 5);
ZELWINCOMMON_API int zel_win_ok_cancel_message(const char* format, ...) ZEL_PRINTF(1, 2);
ZELWINCOMMON_API int ZelWinYesNoMsg(const char* format, ...) ZEL_PRINTF(1, 2);
// The text followed by the memory figures (load, physical memory, page file, address space).
ZELWINCOMMON_API void zel_win_memory_trouble_msg(CWnd* window, const char* format, ...) ZEL_PRINTF(2, 3);
// Pane 0 of the main window's status bar (the child of the status bar named "zel_pane_0"
// when it is a label, else the bar's message). 1, or 0 when there is no main window.
ZELWINCOMMON_API int zel_status_bar_message(const char* format, ...) ZEL_PRINTF(1, 2);

// Menu labels in the user's language: an action, or the item of a menu (searched with its
// submenus) whose action carries the command id (property "zel_command_id" or its data).
ZELWINCOMMON_API bool bSetMenuLabel(CCmdUI* command, const char* japanese, const char* english);
ZELWINCOMMON_API bool bSetMenuLabel(CMenu* menu, unsigned commandId, const char* japanese, const char* english);

// Numbers in edit controls; -99999999 (-99999999.0) when the text is not a number.
ZELWINCOMMON_API int value_from_edit(CEdit* edit);
ZELWINCOMMON_API double float_from_edit(CEdit* edit);
ZELWINCOMMON_API short sIntFromEdit(CEdit* edit, int* value);
ZELWINCOMMON_API short sDoubleFromEdit(CEdit* edit, double* value);
ZELWINCOMMON_API void value_set_edit(CEdit* edit, int value);
ZELWINCOMMON_API void value_set_edit(CEdit* edit, double value);

// A font's LOGFONT under the fourteen "FONT lf..." entries of a profile section.
ZELWINCOMMON_API int zel_save_font_profile(const char* section, const CFont* font);
ZELWINCOMMON_API int zel_load_font_profile(const char* section, CFont* font);

// The folder chooser: 1 and the folder, 2 when cancelled (or when no one can be asked).
// Outputs take their buffer sizes; a path that does not fit counts as cancelled.
ZELWINCOMMON_API int ZelSelectDirectory(QWidget* owner, const char* title, char* path, int pathSize);
ZELWINCOMMON_API int ZelSelectDirectory(QWidget* owner, const char* title, char* drive, int driveSize, char* directory,
                                        int directorySize);
ZELWINCOMMON_API int ZelSelectDirectoryEj(QWidget* owner, const char* japanese, const char* english, char* drive,
                                          int driveSize, char* directory, int directorySize);

// This system is not of the NT family (its 16-bit displays use 5-5-5): 0, and 1962.
ZELWINCOMMON_API int zel_is_this_WindowsNT();
ZELWINCOMMON_API int pw_windows_version();

// Area names.
struct _orvane_area_name_ {
    int32_t code;
    char name[64];
    char name2[256];
    int32_t parent_code;
};
struct _orvane_area_name_list_ {
    int32_t code;
    char name[64];
    char name2[256];
    int32_t parent_code;
    int32_t parent_index;  // -1 when none
    _orvane_area_name_list_* parent;
};
struct _orvane_area_names_ {
    int32_t count;
    _orvane_area_name_list_* names;
};
// Reads the whole area-name file; 1, 40, 42 or 51 (with a message box for each error).
ZELWINCOMMON_API int zel_set_area_names(const char* path, _orvane_area_names_* names);
ZELWINCOMMON_API void zel_release_area_names(_orvane_area_names_* names);
// 1 and the record, 0 when the code is not in the file, 42 when it cannot be opened.
ZELWINCOMMON_API int zel_get_area_name(const char* path, int code, _orvane_area_name_* name);

// The path builders join with '/', this platform's separator, where Windows paths show '\'
// ('\' read in a part is taken as '/'). The drive is empty on this platform; one that is given
// is put in front as it is.
// drive + directory (separator added) + sub-directory + "/*." + extension; an empty directory
// stands for "/". 1, or 0 when it does not fit outSize.
ZELWINCOMMON_API int zel_search_strings(char* out, int outSize, const char* drive, const char* directory,
                                        const char* subDirectory, const char* extension);
// drive + directory "/" sub-directory "/" name + "." + extension; 1, or 0 when it does not fit.
ZELWINCOMMON_API int zel_set_sysfile_name(char* out, int outSize, const char* drive, const char* directory,
                                          const char* name, const char* extension, const char* subDirectory);
