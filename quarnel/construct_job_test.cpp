#include "construct_job.h"

#include <gtest/gtest.h>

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
    ZelTinEngine e = ZelTinEngine::Staged;
    EXPECT_TRUE(ParseEngine("auto", &e));
    EXPECT_EQ(e, ZelTinEngine::Auto);
    EXPECT_TRUE(ParseEngine("scalable", &e));
    EXPECT_EQ(e, ZelTinEngine::Scalable);
    EXPECT_TRUE(ParseEngine("staged", &e));
    EXPECT_EQ(e, ZelTinEngine::Staged);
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

}  // namespace
