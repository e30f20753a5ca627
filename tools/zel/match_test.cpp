// zel match and zel env on the binary: the defaults' files are the encoder's, and the prints.
#include <gtest/gtest.h>

#include <string>

#include "ppf_cli_testing.h"
#include "projectfiles/environment_test_file.h"

using zeltest::bytes_of;
using zeltest::q;
using zeltest::TaggedEncoder;
using zeltest::zel;

namespace {

// The tests run the zel command and compare its exit status, its printed text and the files it
// leaves with bytes built by the test encoders. Every test gets its own fixture object and so its
// own directory object, and path() turns a bare name into a file inside it.
class ZelMatchEnv : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    zel_test::TempDir dir_{"zelmatch"};
};

TEST_F(ZelMatchEnv, DefaultsAndPrints)
{
    const std::string p = path("d.pmp");
    ASSERT_EQ(zel("match defaults point " + q(p)).status, 0);
    EXPECT_EQ(zel_test::slurp(p), bytes_of(zeltest::pmatch_defaults_file(false)));

    auto r = zel("match print " + q(p));
    ASSERT_EQ(r.status, 0) << r.err;
    // Position 0 requires the output to begin with this text; the checks against npos accept it
    // anywhere.
    EXPECT_EQ(r.out.find("** para. file     = " + p + ".\nJOB DIRECTORY: .\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("** MAX_ANGLE  deg =    45.00.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("** NORMALIZED     = TRUE.\n** USE_MASK       = FALSE.\n"), std::string::npos);

    const std::string i = path("d.imp");
    ASSERT_EQ(zel("match defaults interval " + q(i)).status, 0);
    r = zel("match print " + q(i));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("i1318 5\n"), std::string::npos) << r.out;
    // square_1318 is derived from i1318, printed above as 5: 5 x 5 = 25.
    EXPECT_NE(r.out.find("list 80\nsquare_1318 25\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("d1337 0.5\n"), std::string::npos) << r.out;

    // A file that was never created gives status 1 and code 42 in the message, while an unknown
    // kind of defaults is a usage error with status 2.
    r = zel("match print " + q(path("none")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": 42 "), std::string::npos) << r.err;
    EXPECT_EQ(zel("match defaults other " + q(i)).status, 2);
}

TEST_F(ZelMatchEnv, EnvInitWritesTheDefaultsAndKeepsWhatItCannotRead)
{
    const std::string env = path("job.pev");
    ASSERT_EQ(zel("env init " + q(env)).status, 0);
    const std::string defaults = bytes_of(zeltest::encode_defaults(false));
    EXPECT_EQ(zel_test::slurp(env), defaults);
    ASSERT_EQ(zel("env init " + q(env)).status, 0) << "an environment that reads is left";

    // This replaces the environment with one that does not read. The init still succeeds: it moves
    // the old bytes to .bad, names that file on the error stream and writes fresh defaults.
    TaggedEncoder other(false);
    other.header(2053).i32(1000).i32(1).i32(1777).i32(9999);
    other.save(env);
    auto r = zel("env init " + q(env));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(env + ".bad"), std::string::npos) << r.err;
    EXPECT_EQ(zel_test::slurp(env), defaults);
    EXPECT_EQ(zel_test::slurp(env + ".bad"), bytes_of(other));
}

}  // namespace
