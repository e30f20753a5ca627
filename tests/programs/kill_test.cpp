// SIGKILL at random moments of a 1,000,000-point construction: the triangle file is always the old
// one or the new one, whole, and the next run leaves no stray file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "test_files.h"
#include "zelcommon/node_files.h"

namespace {

using zel_test::names_in;

}  // namespace

TEST(Kill, TheTriangleFileIsOldOrNewWholeAndNothingStays)
{
    zel_test::TempDir dir("kill");
    std::mt19937_64 rng(1000000);
    std::uniform_real_distribution<double> coord(0.0, 100000.0);
    std::vector<Cp_dbl3> points;
    points.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) points.emplace_back(i, coord(rng), coord(rng), coord(rng) / 1000);
    ASSERT_TRUE(bSaveNodeFile_TRI(dir.file("points.nod").c_str(), std::move(points)));

    const std::string quarnel = zel_test::quarnel_bin();
    const std::vector<std::string> args = {"construct", "points.nod"};
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(zel_test::run_program(quarnel, args, dir.path()).code, 0);
    const double full = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string fresh = zel_test::slurp(dir.file("points.tri"));
    ASSERT_GT(fresh.size(), 10u << 20);
    const std::string old = "0,1,2\n";

    // Half of the kills anywhere in a run, half in its last part, where the file is written.
    std::uniform_real_distribution<double> anywhere(0.0, 1.1 * full), late(0.6 * full, 1.05 * full);
    int saw_old = 0, saw_new = 0;
    for (int k = 0; k < 30; ++k) {
        if (zel_test::slurp(dir.file("points.tri")) != old) std::ofstream(dir.file("points.tri")) << old;
        const double after = k % 2 ? late(rng) : anywhere(rng);
        const pid_t pid = zel_test::start_program(quarnel, args, dir.path());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const std::string now = zel_test::slurp(dir.file("points.tri"));
        ASSERT_TRUE(now == old || now == fresh)
            << "kill " << k << " after " << after << " s of " << full << " s left " << now.size() << " bytes";
        (now == old ? saw_old : saw_new)++;
    }
    // Both outcomes happened: the kills hit the work and its end.
    EXPECT_GT(saw_old, 0);
    EXPECT_GT(saw_new, 0);

    ASSERT_EQ(zel_test::run_program(quarnel, args, dir.path()).code, 0);
    EXPECT_EQ(zel_test::slurp(dir.file("points.tri")), fresh);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"points.nod", "points.tri"}));
}
