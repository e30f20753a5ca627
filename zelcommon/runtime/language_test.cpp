/*
 * Checks how environment variables choose between Japanese and English, for single messages, for
 * copied tables and for the window side. Each case sets its variables through a ScopedEnv and then
 * calls the functions, which read the environment again on every call. The mode tests run from a
 * parameter table, while the locale test loops over a local one. PLOTLANG counts in the first
 * group and must be without effect in the window check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "scoped_env.h"
#include "zelcommon/language.h"

using zeltest::ScopedEnv;

namespace {

struct LangCase {
    const char* lang;      // null: unset
    const char* plotlang;  // null: unset
    int mode;
};

// googletest finds this overload by argument lookup and uses it to print a parameter. It also
// keeps a null pointer from being streamed as a string.
void PrintTo(const LangCase& c, std::ostream* os)
{
    *os << "LANG=" << (c.lang ? c.lang : "(unset)") << " PLOTLANG=" << (c.plotlang ? c.plotlang : "(unset)");
}

class LanguageMode : public ::testing::TestWithParam<LangCase> {};

TEST_P(LanguageMode, FollowsLangThenPlotlang)
{
    const LangCase& c = GetParam();
    ScopedEnv env;
    env.set("LANG", c.lang).set("PLOTLANG", c.plotlang);
    EXPECT_EQ(GetLanguageMode(), c.mode) << testing::PrintToString(c);
    EXPECT_STREQ(GetLangMsg("日本語", "English"), c.mode == ZEL_LANG_JAPANESE ? "日本語" : "English");
}

// Mode 5 goes with the English text and 6 with the Japanese one. The pair "jA" and "japanese"
// gives 6 because the failed match on LANG falls through to PLOTLANG, whereas an unset LANG gives
// 5 whatever PLOTLANG holds.
INSTANTIATE_TEST_SUITE_P(Env, LanguageMode,
                         ::testing::Values(LangCase{nullptr, nullptr, 5}, LangCase{nullptr, "japanese", 5},
                                           LangCase{"ja_JP.UTF-8", nullptr, 6}, LangCase{"japanese", nullptr, 6},
                                           LangCase{"en_US", "JAPANESE-extra", 6}, LangCase{"en_US", "japanese", 6},
                                           LangCase{"en_US", "Japanese", 5}, LangCase{"en_US", "japan", 5},
                                           LangCase{"jA", nullptr, 5}, LangCase{"jA", "japanese", 6},
                                           LangCase{"C", "", 5}, LangCase{"", "JAPANESE", 6}));

TEST(LanguageTables, CopyTheCurrentLanguage)
{
    const char* jp[] = {"はい", "いいえ"};
    const char* en[] = {"Yes", "No"};
    const char* dest[2] = {};
    j_msg_tbl jt[2], et[2], dt[2];
    // Filling the tables bytewise with different letters lets memcmp tell them apart without
    // knowing the fields of j_msg_tbl.
    std::memset(jt, 'J', sizeof jt);
    std::memset(et, 'E', sizeof et);
    {
        ScopedEnv env;
        env.set("LANG", "ja_JP.UTF-8");
        EXPECT_EQ(ppu_set_strings(2, dest, jp, en), 1);
        // Compares addresses, not texts: the table must hold the very pointers of the source.
        EXPECT_EQ(dest[0], jp[0]);
        EXPECT_EQ(dest[1], jp[1]);
        EXPECT_EQ(ppu_set_messages(2, dt, jt, et), 1);
        EXPECT_EQ(std::memcmp(dt, jt, sizeof dt), 0);
    }
    {
        ScopedEnv env;
        // PLOTLANG is cleared explicitly, since a Japanese value from the caller's environment
        // would override LANG=C.
        env.set("LANG", "C").set("PLOTLANG", nullptr);
        ppu_set_strings(2, dest, jp, en);
        EXPECT_EQ(dest[1], en[1]);
        ppu_set_messages(2, dt, jt, et);
        EXPECT_EQ(std::memcmp(dt, et, sizeof dt), 0);
    }
}

TEST(JapaneseWindows, UsesTheFirstSetLocaleVariable)
{
    struct {
        const char *all, *messages, *lang;
        int expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0},
        {nullptr, nullptr, "ja_JP.UTF-8", 1},
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", 0},
        {nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", 1},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", 0},
        {"ja_JP.eucJP", nullptr, "C", 1},
        {"", "", "ja", 1},  // empty variables do not count
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("LC_ALL", c.all).set("LC_MESSAGES", c.messages).set("LANG", c.lang);
        // The window side ignores PLOTLANG.
        env.set("PLOTLANG", "japanese");
        EXPECT_EQ(iJapaneseWindows(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
