/*
 * Checks how a job names its output, parses the engine, reports to its sink and stops when asked.
 * RecordingSink keeps the calls it gets, so a test reads them back afterwards. StoppingObserver
 * sits on the real ConstructObserver and works out the current step from the calls that reach it.
 * The last test first runs a job to its end with a counting observer, then stops a fresh job in
 * each step over an existing triangle file.
 */
#include "construct_job.h"

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace {

TEST(TrianglePathFor, ReplacesTheExtensionInTheSameFolder)
{
    const struct {
        const char* node;
        const char* tri;
    } cases[] = {
        {"/data/site.nod", "/data/site.tri"},       {"site.nod", "site.tri"},
        {"/data/site.v2.nod", "/data/site.v2.tri"}, {"/data/site", "/data/site.tri"},
        {"/data.d/site", "/data.d/site.tri"},    // the folder's dot is not an extension
        {"/data/.hidden", "/data/.hidden.tri"},  // nor is a leading dot
        {"/data/site.NOD", "/data/site.tri"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrianglePathFor(c.node), c.tri) << c.node;
}

TEST(ParseEngine, KnowsTheThreeEngines)
{
    // Staged at first, so the Auto expected next proves that the call wrote it.
    ZelTinEngine e = ZelTinEngine::Staged;
    EXPECT_TRUE(ParseEngine("auto", &e));
    EXPECT_EQ(e, ZelTinEngine::Auto);
    EXPECT_TRUE(ParseEngine("scalable", &e));
    EXPECT_EQ(e, ZelTinEngine::Scalable);
    EXPECT_TRUE(ParseEngine("staged", &e));
    EXPECT_EQ(e, ZelTinEngine::Staged);
    // Names are case-sensitive; e still holds Staged from the call before, which the last check
    // relies on.
    EXPECT_FALSE(ParseEngine("Staged", &e));
    EXPECT_FALSE(ParseEngine("", &e));
    EXPECT_EQ(e, ZelTinEngine::Staged) << "unchanged on failure";
}

// The observer forwards the driver's reports and draws only with a canvas.
class RecordingSink : public StatusSink {
public:
    void PaneText(int pane, const std::string& text) override { texts.push_back(std::to_string(pane) + ":" + text); }
    void ProgressRange(int lo, int hi) override { range = {lo, hi}; }
    void ProgressPos(int pos) override { last_pos = pos; }
    // Adds 1 for a forced flush and 0 for a throttled one.
    void Flush(bool force) override { forced += force; }
    void Message(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> texts, messages;
    std::pair<int, int> range{0, 0};
    int last_pos = -1, forced = 0;
};

TEST(ConstructObserver, ForwardsStatusProgressAndMessages)
{
    RecordingSink sink;
    ConstructObserver observer(&sink, nullptr, 100, 100);
    int presents = 0;
    observer.present = [&](bool) { ++presents; };
    // A null second pane text arrives as an empty string, so pane 1 is cleared: the sink sees
    // "1:".
    observer.Status("Sorting", nullptr);
    observer.ProgressRange(0, 52);
    observer.ProgressPos(7);
    observer.Message("Memory allocation Failed!");
    std::vector<Cp_dbl2> pts = {{0, 0.0, 0.0}, {1, 1.0, 0.0}, {2, 0.0, 1.0}};
    observer.PrepareMonitor(pts, 3);
    const int ring[] = {0, 1, 2};
    observer.Star(pts, 3, ring, 2);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"0:Sorting", "1:"}));
    EXPECT_EQ(sink.range, (std::pair<int, int>{0, 52}));
    EXPECT_EQ(sink.last_pos, 7);
    EXPECT_EQ(sink.forced, 1) << "a new stage is shown at once";
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"Memory allocation Failed!"}));
    EXPECT_EQ(presents, 0) << "without a canvas nothing is drawn or shown";
    EXPECT_FALSE(observer.WantsStars()) << "so the driver need not make the stars";
    // monitor_on is still an empty function here, and MonitorOn tests it before the call.
    EXPECT_FALSE(observer.MonitorOn());
    observer.monitor_on = [] { return true; };
    EXPECT_TRUE(observer.MonitorOn());

    MonitorCanvas canvas;
    ConstructObserver drawing(&sink, &canvas, 80, 60);
    drawing.present = [&](bool) { ++presents; };
    drawing.PrepareMonitor(pts, 3);
    EXPECT_TRUE(drawing.WantsStars());
    EXPECT_EQ(canvas.Width(), 80);
    EXPECT_EQ(canvas.Height(), 60);
    EXPECT_EQ(presents, 1);
}

// Escape works in every step of the job: the read, the construction (from the driver's first
// status on) and the write (once the picture of the finished TIN was presented). A stopped job is
// Cancelled and leaves the old triangle file.
enum class Step { read, construction, write, none };

class StoppingObserver : public ConstructObserver {
public:
    StoppingObserver(StatusSink* sink, Step step) : ConstructObserver(sink, nullptr, 0, 0), step_(step)
    {
        // RunConstruct presents the finished picture even with no canvas, and that call marks the
        // start of the write step.
        present = [this](bool) { constructed_ = true; };
    }
    void Status(const char* pane0, const char* pane1) override
    {
        ConstructObserver::Status(pane0, pane1);
        constructing_ = true;
    }
    bool Cancelled() override
    {
        // constructing_ stays true after the construction, so constructed_ must be tested first or
        // the write would count as construction.
        const Step now = constructed_ ? Step::write : constructing_ ? Step::construction : Step::read;
        asked[static_cast<int>(now)] += 1;
        // none is never the current step, so a Step::none observer counts and cancels nothing;
        // asked needs just three slots.
        return now == step_;
    }
    int asked[3] = {0, 0, 0};

private:
    Step step_;
    bool constructing_ = false, constructed_ = false;
};

TEST(RunConstruct, StopsInTheReadTheConstructionOrTheWriteAndKeepsTheOldFile)
{
    zel_test::TempDir dir("construct_stop");
    std::string nodes;
    uint32_t r = 12345;
    for (int i = 0; i < 3000; ++i) {
        r = r * 1103515245u + 12345u;
        // Gives 0.0 to 9999.9 in tenths: a remainder of 12345 becomes 1234.5. The fixed seed
        // repeats the same 3000 points in each run.
        const double x = (r >> 8) % 100000 / 10.0;
        r = r * 1103515245u + 12345u;
        nodes += std::to_string(x) + "," + std::to_string((r >> 8) % 100000 / 10.0) + ",1.0\n";
    }
    const std::string nod = dir.write("site.nod", nodes), tri = dir.write("site.tri", "old\n");
    RecordingSink sink;
    StoppingObserver counting(&sink, Step::none);
    // Writes first.tri, so site.tri still holds its old text for the stopped runs below.
    ASSERT_TRUE(RunConstruct(nod, dir.file("first.tri"), ZelTinOptions{}, &counting, &sink).failure.empty());
    for (int step = 0; step < 3; ++step) EXPECT_GE(counting.asked[step], 1) << "every step asks, step " << step;
    EXPECT_EQ(sink.last_pos, 100) << "the write ends with a full bar";

    for (Step step : {Step::read, Step::construction, Step::write}) {
        // A new observer for each step, as its flags are never reset.
        StoppingObserver stopping(&sink, step);
        const ConstructOutcome out = RunConstruct(nod, tri, ZelTinOptions{}, &stopping, &sink);
        EXPECT_EQ(out.report.status, ZelTinStatus::Cancelled) << static_cast<int>(step);
        EXPECT_EQ(out.triangles_written, 0) << static_cast<int>(step);
        EXPECT_EQ(zel_test::slurp(tri), "old\n") << static_cast<int>(step);
    }
}

}  // namespace
