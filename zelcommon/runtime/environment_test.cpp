/*
 * Each test sets the variables it needs through a ScopedEnv, calls the library and compares return
 * codes, buffers and captured output. Tables of cases cover the switches, the display number and
 * the error texts, with a null value standing for an unset variable. Buffers are filled beforehand
 * with known characters, so a test can tell a cleared field from one that was never touched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scoped_env.h"
#include "zelcommon/language.h"

using zeltest::ScopedEnv;

namespace {

TEST(ExeName, ComposesUnderPlotHome)
{
    char out[ZEL_EXENAME_SIZE];
    std::memset(out, 'x', sizeof out);
    {
        ScopedEnv env;
        env.set("PLOTHOME", nullptr);
        EXPECT_EQ(ppu_set_exename("viewer", out), 16);
        EXPECT_EQ(out[0], 'x');  // untouched
    }
    ScopedEnv env;
    env.set("PLOTHOME", "/opt/plot");
    EXPECT_EQ(ppu_set_exename("viewer", out), 1);
    EXPECT_STREQ(out, "/opt/plot/bin/viewer");
}

TEST(ExeName, TooLongIsAnErrorNotAnOverflow)
{
    // The 16 extra bytes keep their 'x' unless the function writes beyond its field.
    char out[ZEL_EXENAME_SIZE + 16];
    std::memset(out, 'x', sizeof out);
    ScopedEnv env;
    // "/bin/" and the name bring it to exactly 128 characters: one too many for the NUL.
    std::string home(128 - 5 - 2, 'h');
    env.set("PLOTHOME", home.c_str());
    EXPECT_EQ(ppu_set_exename("ab", out), ZEL_NAME_TOO_LONG);
    // The field is cleared before the length is checked, so a refused name leaves an empty string
    // and not the old content.
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[ZEL_EXENAME_SIZE], 'x');  // nothing beyond the field
    // One character less gives 121 + 5 + 1 = 127, which fills the field exactly together with the
    // NUL.
    EXPECT_EQ(ppu_set_exename("a", out), 1);
    EXPECT_EQ(std::strlen(out), 127u);
}

TEST(Modes, OnlyExactOnOrONSwitchOn)
{
    // "On" shows that mixed case is refused, "on1" and "on " that neither a prefix nor a trailing
    // blank is accepted.
    struct {
        const char* value;
        unsigned char on;
    } cases[] = {{nullptr, 0}, {"on", 1}, {"ON", 1}, {"On", 0}, {"on1", 0}, {"on ", 0}, {"", 0}, {"off", 0}};
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("PLOTDEBUG", c.value).set("PLOTMNTR", c.value);
        EXPECT_EQ(ppt_debug_mode(), c.on) << (c.value ? c.value : "(unset)");
        // Only the monitor switch reports its value on standard output, so the capture starts
        // after the debug check.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ppt_monitor_mode(), c.on) << (c.value ? c.value : "(unset)");
        std::string printed = testing::internal::GetCapturedStdout();
        if (c.value)
            EXPECT_EQ(printed, std::string("環境変数PLOTMNTRは") + c.value + "........\n");
        else
            EXPECT_EQ(printed, "環境変数PLOTMNTRが設定されていない........\n");
    }
}

TEST(PlotDisplay, LastCharacterAfterAColon)
{
    // "host:0.1" gives the digit after the dot, not the 0 after the colon; "host:" ends in the
    // colon itself and gives 0.
    struct {
        const char* value;
        int number;
    } cases[] = {{nullptr, -1}, {"host", -2}, {"host:0.1", 1}, {"host:3", 3}, {"host:", 0}, {":7", 7}};
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("PLOTDISPLAY", c.value);
        EXPECT_EQ(GetPLOTDISPLAY(), c.number) << (c.value ? c.value : "(unset)");
    }
}

// The codes have Japanese texts only: the same text whatever the language mode.
TEST(ErrorMessages, EveryCodeInEitherLanguageMode)
{
    // Codes 45 and 46 are absent because they leave the buffer alone; they are checked after this
    // loop.
    struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "正常終了"},
        {40, "ファイルの読み込みに失敗"},
        {41, "ファイルへの書き込みに失敗"},
        {42, "ファイルを開けない"},
        {43, "ファイルを作れない"},
        {44, "ファイルのバージョンが異常（ファイル種類が違う）"},
        {47, "ファイルの内容が不正（タグ不正）"},
        {48, "ファイルの内容が不正（レコード不正）"},
        {49, "ファイル名が長すぎる"},
        {51, "メモリー･アロケーションに失敗(メモリー不足)"},
        {52, "ポイント数が多すぎます"},
        {0, "エラー･コード不明"},
        {99, "エラー･コード不明"},
        {-1, "エラー･コード不明"},
    };
    for (const char* lang : {"ja_JP.UTF-8", "en_US.UTF-8"}) {
        ScopedEnv env;
        env.set("LANG", lang).set("PLOTLANG", nullptr);
        for (const auto& c : cases) {
            char buf[ZEL_ERROR_MSG_SIZE];
            EXPECT_EQ(zel_error_msg(c.code, buf), buf);
            EXPECT_STREQ(buf, c.text) << c.code << " " << lang;
            // The copy is not told the buffer size, so each text must fit with room for its NUL.
            EXPECT_LT(std::strlen(c.text), sizeof buf);
        }
    }
    for (int reserved : {45, 46}) {
        char buf[ZEL_ERROR_MSG_SIZE] = "mine";
        EXPECT_EQ(zel_error_msg(reserved, buf), buf);
        EXPECT_STREQ(buf, "mine");
    }
}

TEST(Diagnostics, PrefixOnStandardError)
{
    testing::internal::CaptureStderr();
    DbgPrintf("zel_matching", "IntmatchFileNames", "Model %s.\n", "m01");
    // The 12 characters of the module name get 8 blanks and the 17 of the routine name get 3.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[[zel_matching        ] IntmatchFileNames   ]: Model m01.\n");
    testing::internal::CaptureStdout();
    pp_bell();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a");
}

}  // namespace
