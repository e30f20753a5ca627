/*
 * Tests message boxes, status bar, menu labels, edit controls, font profiles, folder selection,
 * area name files and path building. No box may wait for a person: the tests script the answers or
 * rely on defaults, then read the texts back from the box log. Box mode, log, environment
 * variables and temporary files outlive a single test, so the tests put back or clear what they
 * change.
 */
#include "zelwincommon/winutil.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include "platform/qt_test_environment.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "zelwincommon/profile.h"

namespace {

// Initialised at namespace scope, so the Qt environment is registered before the tests run.
const testing::Environment* const kQt = internal::add_qt_test_environment(true);

// Sets the locale variables for one test and puts them back.
class Language {
public:
    explicit Language(const char* lang)
    {
        // All three variables are saved and unset, so that LANG alone decides until a test sets
        // another one. A variable that did not exist is remembered as nullopt, which differs from
        // one set to an empty string.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(v);
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
        setenv("LANG", lang, 1);
    }
    ~Language()
    {
        // Also undoes what the test itself set, such as LC_ALL, because the three names are
        // restored whether or not they were changed.
        for (auto& [name, value] : saved_)
            value ? (void)setenv(name.c_str(), value->c_str(), 1) : (void)unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string last_text()
{
    std::vector<ZelShownMessage> log = ZelMessageBoxTakeLog();
    return log.empty() ? std::string("<none>") : log.back().text;
}

using zel_test::temp_path;

// Binary mode writes the line ends as given. The temporary stream closes at the end of the
// statement, so the file is complete when the caller opens it.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

// The default button decides the answer. A yes/no box has no third button, so MB_DEFBUTTON3 falls
// back to the first one, IDYES, while a yes/no/cancel box does have one and gives IDCANCEL. The
// unknown type 0xF counts as a plain OK box.
TEST(MessageBoxes, DefaultAnswersFollowTheDefaultButton)
{
    struct Case {
        unsigned type;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL, IDOK},
                 {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 {MB_YESNO | MB_ICONQUESTION, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNO | MB_DEFBUTTON3, IDYES},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                 {MB_RETRYCANCEL, IDRETRY},
                 {0xF, IDOK}};
    for (const Case& c : cases) EXPECT_EQ(ZelMessageBoxDefaultAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBoxes, ScriptedAnswersThenDefaults)
{
    ZelMessageBoxScript({IDNO, IDCANCEL});
    // Drops boxes logged by earlier tests, so that the count of three below covers this test
    // alone.
    ZelMessageBoxTakeLog();
    EXPECT_EQ(ZelWinYesNoMsg("Overwrite %s?", "a.tri"), IDNO);
    EXPECT_EQ(zel_win_ok_cancel_message("Go on with %d points", 12), IDCANCEL);
    EXPECT_EQ(ZelWinYesNoMsg("Again?"), IDYES);  // script used up: the default
    std::vector<ZelShownMessage> log = ZelMessageBoxTakeLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "Overwrite a.tri?");
    EXPECT_EQ(log[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(log[1].text, "Go on with 12 points");
    EXPECT_EQ(log[1].answer, IDCANCEL);
    // Leaves script mode, so that later tests do not inherit it.
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
}

TEST(MessageBoxes, WithoutSomeoneToAskTheTextGoesToStandardError)
{
    // The widgets application runs on the offscreen platform: no dialog may wait.
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
    testing::internal::CaptureStderr();
    // The second button is the default here, so the expected answer is Cancel, and standard error
    // must name it after the text.
    int answer = AfxMessageBox("Triangle file written", MB_OKCANCEL | MB_DEFBUTTON2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_NE(err.find("Triangle file written"), std::string::npos) << err;
    EXPECT_NE(err.find("-> Cancel"), std::string::npos) << err;
    ZelMessageBoxSetMode(ZEL_MB_TEXT);
    testing::internal::CaptureStderr();
    QWidget w;
    CWnd wnd(&w);
    zel_win_message(&wnd, "Quarnel", MB_OK, "%d triangles", 7);
    err = testing::internal::GetCapturedStderr();
    // Text mode is compared in full: caption, colon, text and one line feed, with nothing added
    // about the answer.
    EXPECT_EQ(err, "Quarnel: 7 triangles\n");
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
    ZelMessageBoxTakeLog();
}

TEST(MessageBoxes, FormattingIsBoundedAndKeepsWholeCharacters)
{
    // With an empty script the boxes get their default answers straight away and are still logged.
    ZelMessageBoxScript({});
    ZelWinMsg("%s", std::string(400, 'x').c_str());
    // The 256-byte buffer keeps one byte for the terminator, so 400 letters come back as 255.
    EXPECT_EQ(last_text(), std::string(255, 'x'));
    // 254 ASCII bytes, then a three-byte character that no longer fits.
    ZelWinMsg(MB_ICONEXCLAMATION, "%s件", std::string(254, 'y').c_str());
    // The first byte of the character did fit as byte 255, but it is dropped because the other two
    // did not.
    EXPECT_EQ(last_text(), std::string(254, 'y'));
    ZelWinMsg("%s", std::string(250, 'z').c_str());
    EXPECT_EQ(last_text().size(), 250u);
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
}

// The language is looked up again for each message, so changing the variables between two calls in
// the same process is enough to switch the text.
TEST(MessageBoxes, BilingualTextFollowsTheUserLanguage)
{
    ZelMessageBoxScript({});
    {
        Language ja("ja_JP.UTF-8");
        ZelWinMsgEj("%d件", "%d items", 3);
        EXPECT_EQ(last_text(), "3件");
    }
    {
        Language en("en_US.UTF-8");
        ZelWinMsgEj("%d件", "%d items", 3);
        EXPECT_EQ(last_text(), "3 items");
        // LANG still says English here. The destructor of the Language object removes or restores
        // LC_ALL at the end of the block.
        setenv("LC_ALL", "ja_JP.UTF-8", 1);  // LC_ALL comes first
        ZelWinMsgEj("%d件", "%d items", 4);
        EXPECT_EQ(last_text(), "4件");
    }
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
}

TEST(MessageBoxes, MemoryReportShowsPercentAndFigures)
{
    ZelMessageBoxScript({});
    zel_win_memory_trouble_msg(nullptr, "Cannot allocate %d MB", 512);
    std::string text = last_text();
    // A search from the right limited to position 0 can match only at the start, so this is a
    // prefix test. The memory figures vary by machine, so just the fixed parts of the report are
    // compared.
    EXPECT_EQ(text.rfind("Cannot allocate 512 MB\n\nメモリー負荷", 0), 0u) << text;
    size_t load = text.find("メモリー負荷");
    size_t percent = text.find('%', load);
    ASSERT_NE(percent, std::string::npos);
    // A doubled sign would mean that the report had been appended without going through snprintf.
    EXPECT_EQ(text.find("%%"), std::string::npos);
    EXPECT_NE(text.find("\n物理メモリーの空き   "), std::string::npos);
    EXPECT_NE(text.find("MB\nページファイルの空き  "), std::string::npos);
    EXPECT_NE(text.find("\n仮想メモリーの空き    "), std::string::npos);
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
}

// Runs the test program a second time, filtered to this one test, so that a fresh process meets
// the environment variables from its start. ZEL_MB_CHILD tells the two roles apart: the child
// shows three boxes and reports through its exit status, and the parent checks that status and the
// log file.
TEST(MessageBoxes, ScriptAndLogFromTheEnvironment)
{
    if (std::getenv("ZEL_MB_CHILD")) {
        // The child: answers come from ZEL_MESSAGE_BOX, boxes go to ZEL_MESSAGE_BOX_LOG.
        int a = AfxMessageBox("first\tline\nnext", MB_YESNO);
        int b = AfxMessageBox("second", MB_YESNO);
        int c = AfxMessageBox("third", MB_YESNO | MB_DEFBUTTON2);
        // Exit status 0 means that the two scripted answers and the default came back in order; 3
        // means that one did not. Leaving here keeps the child from running the parent's half and
        // forking again.
        std::exit(a == IDNO && b == IDYES && c == IDNO ? 0 : 3);
    }
    std::string log = temp_path("boxes.log");
    std::remove(log.c_str());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set after the fork, so the parent's environment stays as it was.
        setenv("ZEL_MB_CHILD", "1", 1);
        setenv("ZEL_MESSAGE_BOX", "script:7,6", 1);
        setenv("ZEL_MESSAGE_BOX_LOG", log.c_str(), 1);
        execl("/proc/self/exe", "child", "--gtest_filter=MessageBoxes.ScriptAndLogFromTheEnvironment", nullptr);
        // Reached only when execl fails. The status 127 then fails the parent's check, and _exit
        // skips the exit handlers and buffers inherited from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    // The fields are text, box type and answer, separated by tabs, so a tab or line feed inside
    // the text has to be written as an escape. Here 4 is MB_YESNO and 7 is IDNO, the first
    // scripted answer.
    EXPECT_NE(ss.str().find("\tfirst\\tline\\nnext\t4\t7\n"), std::string::npos) << ss.str();
    EXPECT_NE(ss.str().find("\tsecond\t4\t6\n"), std::string::npos) << ss.str();
    // The type 260 is 4 for MB_YESNO plus 256 for MB_DEFBUTTON2. The script "7,6" is used up by
    // now, so the 7 is the default answer.
    EXPECT_NE(ss.str().find("\tthird\t260\t7\n"), std::string::npos) << ss.str();
    std::remove(log.c_str());
}

TEST(StatusBar, MessageGoesToPaneZeroAndNeedsAMainWindow)
{
    EXPECT_EQ(zel_status_bar_message("Sorting %d", 1), 0);  // no main window: nothing happens
    QMainWindow w;
    auto* pane = new QLabel(&w);
    // The status bar function finds the pane by this object name, so the two spellings must agree.
    pane->setObjectName("zel_pane_0");
    w.statusBar()->addWidget(pane);
    w.show();
    EXPECT_EQ(zel_status_bar_message("Construction.... %d%%", 50), 1);
    EXPECT_EQ(pane->text(), QString("Construction.... 50%"));
    // Without the pane the same call must fall back on the status bar's own message.
    delete pane;
    EXPECT_EQ(zel_status_bar_message("Post Processing"), 1);
    EXPECT_EQ(w.statusBar()->currentMessage(), QString("Post Processing"));
}

// Covers both ways an action can carry its command id: as data on a top-level action, and as a
// property on one inside a submenu, which the search reaches by recursion.
TEST(MenuLabels, ActionsAndCommandIdsInTheUserLanguage)
{
    QMenu menu;
    QAction* construct = menu.addAction("x");
    construct->setData(32796u);
    QMenu* sub = menu.addMenu("Draw");
    QAction* facets = sub->addAction("y");
    facets->setProperty("zel_command_id", 32801u);
    {
        Language ja("ja_JP.UTF-8");
        EXPECT_TRUE(bSetMenuLabel(&menu, 32796, "TIN作成", "Construct TIN"));
        EXPECT_TRUE(bSetMenuLabel(&menu, 32801, "3D - 面", "3D - Facets"));
        EXPECT_EQ(construct->text(), QString("TIN作成"));
        EXPECT_EQ(facets->text(), QString("3D - 面"));
    }
    Language en("C");
    EXPECT_TRUE(bSetMenuLabel(construct, "TIN作成", "Construct TIN"));
    EXPECT_EQ(construct->text(), QString("Construct TIN"));
    EXPECT_FALSE(bSetMenuLabel(&menu, 4711, "a", "b"));
    EXPECT_FALSE(bSetMenuLabel((CCmdUI*)nullptr, "a", "b"));
}

// The value -99999999 in a case means that the text is refused for that type, so the expected
// return codes are derived from it. "3.5" is refused as an integer but accepted as a double, a
// leading blank is refused by both, and a lone "-" passes both checks and converts to 0.
TEST(EditControls, NumbersThatTheCheckersAccept)
{
    QLineEdit edit;
    struct Case {
        const char* text;
        int i;
        double d;
    } cases[] = {{"12", 12, 12.0},
                 {"-12", -12, -12.0},
                 {"12a", -99999999, -99999999.0},
                 {"3.5", -99999999, 3.5},
                 {"1.2.3", -99999999, -99999999.0},
                 {"", -99999999, -99999999.0},
                 {"-", 0, 0.0},
                 {" 1", -99999999, -99999999.0},
                 {"007", 7, 7.0}};
    for (const Case& c : cases) {
        edit.setText(c.text);
        EXPECT_EQ(value_from_edit(&edit), c.i) << c.text;
        EXPECT_EQ(float_from_edit(&edit), c.d) << c.text;
        int i = 0;
        double d = 0;
        EXPECT_EQ(sIntFromEdit(&edit, &i), c.i != -99999999 ? 1 : 0) << c.text;
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(sDoubleFromEdit(&edit, &d), c.d != -99999999.0 ? 1 : 0) << c.text;
        EXPECT_EQ(d, c.d);
    }
    value_set_edit(&edit, 42);
    EXPECT_EQ(edit.text(), QString("42"));
    value_set_edit(&edit, 2.5);
    EXPECT_EQ(edit.text(), QString("2.500000"));
}

TEST(FontProfile, SavedFontComesBackAndMissingEntriesTakeTheSystemFont)
{
    std::string path = temp_path("font.ini");
    std::remove(path.c_str());
    // Sends the profile functions to a temporary file, so the test does not touch the user's own
    // settings.
    setenv("ZEL_PROFILE_FILE", path.c_str(), 1);
    CFont font, back, fresh;
    font.CreateFont(-20, 8, 450, 450, FW_BOLD, 1, 0, 1, SHIFTJIS_CHARSET, 3, 2, 1, 34, "Noto Sans CJK JP");
    EXPECT_EQ(zel_save_font_profile("Label Font", &font), 1);
    EXPECT_EQ(zel_load_font_profile("Label Font", &back), 1);
    LOGFONT a, b, sys, f;
    font.GetLogFont(&a);
    back.GetLogFont(&b);
    // Compares the whole structure, including the bytes after the face name, so it holds only if
    // both sides fill those the same way.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // A missing section is no error: the load succeeds and the result must equal the system font
    // in every byte.
    EXPECT_EQ(zel_load_font_profile("No Such Section", &fresh), 1);
    static_cast<CFont*>(ZelStockObject(SYSTEM_FONT))->GetLogFont(&sys);
    fresh.GetLogFont(&f);
    EXPECT_EQ(std::memcmp(&sys, &f, sizeof sys), 0);
    EXPECT_EQ(ZelGetProfileInt("Label Font", "FONT lfEscapement", 0), 450);
    unsetenv("ZEL_PROFILE_FILE");
    std::remove(path.c_str());
}

TEST(Folders, NoOneToAskCountsAsCancelled)
{
    // The starting text shows that a cancelled selection, reported as 2, leaves the caller's
    // buffer alone.
    char path[64] = "unchanged";
    EXPECT_EQ(ZelSelectDirectory(nullptr, "Pick", path, sizeof path), 2);
    EXPECT_STREQ(path, "unchanged");
    char drive[8], dir[64];
    EXPECT_EQ(ZelSelectDirectoryEj(nullptr, "選択", "Pick", drive, sizeof drive, dir, sizeof dir), 2);
}

TEST(Platform, NotOfTheNtFamily)
{
    EXPECT_EQ(zel_is_this_WindowsNT(), 0);
    EXPECT_EQ(pw_windows_version(), 1962);
}

TEST(AreaNames, ListWithParentsAndNamesCutAtTheFirstBlank)
{
    std::string path = temp_path("areas.txt");
    write_text(path,
               "# area codes\n"
               "13,Tokyo Metropolis,0,x\n"
               "131,Chiyoda,13,Chiyoda-ku\n"
               "132,Minato,99,Minato-ku\n"  // parent comes later: none
               "99,Later,0,y\n"
               "13,Tokyo2,0,z\n"
               "133,Chuo,13,Chuo-ku\n"  // the last record with code 13 before it
               "END\n"
               "5,After,0,q\n");
    _orvane_area_names_ names{};
    ASSERT_EQ(zel_set_area_names(path.c_str(), &names), 1);
    // Six of the seven records count: the comment line is skipped, and the record after END is not
    // read.
    ASSERT_EQ(names.count, 6);
    EXPECT_STREQ(names.names[0].name, "Tokyo");
    EXPECT_STREQ(names.names[0].name2, "x");
    EXPECT_EQ(names.names[1].parent_index, 0);
    EXPECT_EQ(names.names[1].parent, &names.names[0]);
    EXPECT_EQ(names.names[2].parent_index, -1);
    EXPECT_EQ(names.names[2].parent, nullptr);
    // Two earlier records carry code 13, at index 0 and index 4. The search runs backwards from
    // index 5, so it meets 4 first.
    EXPECT_EQ(names.names[5].parent_index, 4);
    EXPECT_EQ(names.names[0].parent_index, -1);
    zel_release_area_names(&names);
    EXPECT_EQ(names.count, 0);
    EXPECT_EQ(names.names, nullptr);

    _orvane_area_name_ one{};
    EXPECT_EQ(zel_get_area_name(path.c_str(), 131, &one), 1);
    EXPECT_STREQ(one.name, "Chiyoda");
    EXPECT_EQ(one.parent_code, 13);
    EXPECT_EQ(zel_get_area_name(path.c_str(), 5, &one), 0);  // after END
    EXPECT_EQ(zel_get_area_name((path + ".none").c_str(), 5, &one), 42);
    std::remove(path.c_str());
}

TEST(AreaNames, ErrorsReturnTheirCodesWithAMessage)
{
    ZelMessageBoxScript({});
    ZelMessageBoxTakeLog();
    std::string path = temp_path("bad_areas.txt");
    // The first line is a good record; the second has three fields and stops the load with 40.
    write_text(path, "1,A,0,a\n2,B,1\n");
    _orvane_area_names_ names{};
    EXPECT_EQ(zel_set_area_names(path.c_str(), &names), 40);
    // The good record read before the failure is still allocated, and the next load would
    // overwrite the pointer to it.
    zel_release_area_names(&names);
    std::string text = last_text();
    EXPECT_EQ(text.rfind("地域名定義ファイルに不正が有ります........\n2,B,1\n\nin ", 0), 0u) << text;
    EXPECT_EQ(zel_set_area_names((path + ".none").c_str(), &names), 42);
    EXPECT_NE(last_text().find("地域名定義ファイルをオープンできません"), std::string::npos);
    std::string longname = temp_path("long_areas.txt");
    // The first read takes 255 bytes: 205 up to the last comma and 50 letters, which make a valid
    // record. The remaining 250 letters come as a line of their own without a comma, and that is
    // the bad line.
    write_text(longname, "7," + std::string(200, 'n') + ",0," + std::string(300, 'm') + "\n");
    EXPECT_EQ(zel_set_area_names(longname.c_str(), &names), 40);  // a line over 255 bytes splits in two
    zel_release_area_names(&names);
    write_text(longname, "7," + std::string(100, 'n') + ",0,m\n");
    ASSERT_EQ(zel_set_area_names(longname.c_str(), &names), 1);
    EXPECT_EQ(std::string(names.names[0].name), std::string(63, 'n'));
    zel_release_area_names(&names);
    std::remove(path.c_str());
    std::remove(longname.c_str());
    ZelMessageBoxSetMode(ZEL_MB_AUTOMATIC);
}

// This platform separates with '/' where the Windows forms show '\\'.
TEST(SearchPaths, PatternsAndFileNamesJoinWithSlashesAndTakeTheirBufferSize)
{
    // The cases show that a trailing slash is not doubled, that backslashes turn into slashes, and
    // that an empty directory still gives a leading slash.
    char out[64];
    struct Case {
        const char *drive, *dir, *sub, *ext, *want;
    } cases[] = {{"", "/data", "maps", "tif", "/data/maps/*.tif"},
                 {"", "/data/", "maps", "tif", "/data/maps/*.tif"},
                 {"d:", "\\data", "maps", "tif", "d:/data/maps/*.tif"},
                 {"", "", "maps", "tif", "/maps/*.tif"}};
    for (const Case& c : cases) {
        EXPECT_EQ(zel_search_strings(out, sizeof out, c.drive, c.dir, c.sub, c.ext), 1);
        EXPECT_STREQ(out, c.want);
    }
    EXPECT_EQ(zel_search_strings(out, 10, "", "/data", "maps", "tif"), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(zel_set_sysfile_name(out, sizeof out, "", "/job", "model1", "ori", "orient"), 1);
    EXPECT_STREQ(out, "/job/orient/model1.ori");
    EXPECT_EQ(zel_set_sysfile_name(out, 12, "", "/job", "model1", "ori", "orient"), 0);
}
