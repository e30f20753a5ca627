/*
 * Exercises the scrolling block mosaic: where its window may move, which blocks it schedules, and
 * how a loader thread shares it with the display. GridSource supplies synthetic blocks whose bytes
 * encode their image position, and Control initialises the mosaic and frees it again. The tests
 * set src_x and src_y, let the mosaic recentre and assign priorities, load the blocks pass by pass
 * and compare the painted window with grey_at. The order matters: a source and a block position
 * must be in place before loading, and priorities must be recomputed after each move. The last
 * test runs these steps on two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "zelwincommon/scroll_ctrl.h"

namespace {

constexpr int kB = 320;

// Display blocks of a grid of blocks_across x blocks_down at code 0: each pixel names its image
// position, so any misplaced block shows.
unsigned char grey_at(int col, int row) { return static_cast<unsigned char>((col * 7 + row * 13) ^ (col / 320 * 41)); }

// The functions returned by make() capture this object, so a GridSource has to outlive the control
// that uses them. The tests therefore declare it before their Control, which is then destroyed
// first.
struct GridSource {
    int across = 8, down = 8;
    std::set<std::pair<int, int>> failing;  // blocks whose read fails with 40
    // Atomic because the loader thread counts reads while the test thread owns the object.
    std::atomic<int> reads{0};
    ZelDisplayBlockSource make()
    {
        ZelDisplayBlockSource s;
        s.bands = 1;
        s.exists = [this](const ZelBlockPosition& p) {
            return p.block_row >= 0 && p.block_col >= 0 && p.block_row < down && p.block_col < across;
        };
        s.read = [this](const ZelBlockPosition& p, unsigned char* buf) {
            ++reads;
            // The attempt is counted before the failure is decided, and a failing block leaves the
            // buffer untouched.
            if (failing.count({p.block_row, p.block_col})) return 40;
            for (int y = 0; y < kB; ++y)
                for (int x = 0; x < kB; ++x) buf[y * kB + x] = grey_at(p.block_col * kB + x, p.block_row * kB + y);
            return 1;
        };
        s.step = [](ZelBlockPosition& p, int dr, int dc) {
            p.block_row += dr;
            p.block_col += dc;
        };
        // Each block covers 100 by 100 map units, with y falling as rows go down. Block row 3,
        // column 3 spans x 300 to 400 and y -400 to -300.
        s.extent = [](const ZelBlockPosition& p, Cp_dbl2* lo, Cp_dbl2* hi) {
            lo->Set(p.block_col * 100.0, -(p.block_row + 1) * 100.0);
            hi->Set((p.block_col + 1) * 100.0, -p.block_row * 100.0);
        };
        return s;
    }
};

struct Control {
    C_scroll_ctrl c;
    // The first argument is the number of columns, the second the number of rows. Leaving out the
    // second gives a square mosaic.
    Control(int n, int m = 0) { EXPECT_EQ(c.func_initialize(n, m ? m : n), 1); }
    ~Control()
    {
        c.func_delete_bitmaps();
        c.func_release();
    }
    // Row by row, so element i * columns + j belongs to block (i, j) and the expected lists read
    // like the matrix.
    std::vector<int> statuses() const
    {
        std::vector<int> v;
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.columns; ++j) v.push_back(c.load_matrix[i][j]);
        return v;
    }
    // A column counts once if at least one of its blocks is visible, and the columns come out in
    // ascending order.
    std::vector<int> visible_columns() const
    {
        std::vector<int> v;
        for (int j = 0; j < c.columns; ++j)
            for (int i = 0; i < c.rows; ++i)
                if (c.visible[i][j]) {
                    v.push_back(j);
                    break;
                }
        return v;
    }
};

TEST(ScrollCtrl, InitialiseThresholdsAndVisibleColumns)
{
    Control three(3), five(5);
    EXPECT_EQ(three.c.lower_threshold.x, -10);
    EXPECT_EQ(three.c.upper_threshold.x, 649);
    EXPECT_EQ(three.c.lower_threshold.y, -10);
    EXPECT_EQ(five.c.lower_threshold.x, 319);
    EXPECT_EQ(five.c.upper_threshold.y, 960);
    EXPECT_EQ(three.c.read_kind, 11);
    EXPECT_EQ(three.c.col_end[2], 959);
    C_scroll_ctrl bad;
    EXPECT_EQ(bad.func_initialize(2, 3), 0);

    // Edges decide these cases: in the 3-wide mosaic, offset 320 covers pixels 320 to 639 and so
    // column 1 alone, while 321 reaches pixel 640 and adds column 2.
    struct Case {
        int n, x;
        std::vector<int> columns;
    } cases[] = {{3, 0, {0}},   {3, -5, {0, 1}},  {3, 320, {1}},    {3, 321, {1, 2}}, {3, 640, {2}}, {3, 700, {2}},
                 {5, 320, {1}}, {5, 300, {1, 2}}, {5, 700, {2, 3}}, {5, 960, {3}},    {5, 1000, {3}}};
    for (const Case& k : cases) {
        Control ctl(k.n);
        ctl.c.src_x = k.x;
        // The vertical offset sits on a block boundary, so just the horizontal offset varies
        // between the cases.
        ctl.c.src_y = k.n == 3 ? 0 : 320;
        ctl.c.func_set_load_matrix();
        EXPECT_EQ(ctl.visible_columns(), k.columns) << k.n << " x " << k.x;
    }
}

TEST(ScrollCtrl, LoadPriorities)
{
    Control three(3);
    // A block already loaded must keep its status when priorities are recomputed, or it would be
    // read again for nothing.
    three.c.load_matrix[2][2] = SCROLL_LOADED;
    three.c.src_x = 321;
    three.c.src_y = 0;
    three.c.func_set_3X3_load_matrix();
    EXPECT_EQ(three.statuses(), (std::vector<int>{2, 1, 1, 2, 2, 2, 2, 2, 8}));

    Control five(5);
    five.c.src_x = 700;
    five.c.src_y = 320;
    five.c.load_matrix[0][0] = SCROLL_LOADED;
    five.c.func_set_5X5_load_matrix();
    // Offset (700, 320) shows columns 2 and 3 of row 1, which get 1. The rest of the inner 3 x 3
    // gets 2, the outer ring 4, and the loaded corner keeps 8.
    EXPECT_EQ(five.statuses(), (std::vector<int>{8, 4, 4, 4, 4,  //
                                                 4, 2, 1, 1, 4,  //
                                                 4, 2, 2, 2, 4,  //
                                                 4, 2, 2, 2, 4,  //
                                                 4, 4, 4, 4, 4}));
}

TEST(ScrollCtrl, LoadMatrixShifts)
{
    Control three(3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) three.c.load_matrix[i][j] = SCROLL_LOADED;
    // A positive row step moves the statuses down one row. The top row comes in as 0, since its
    // blocks are new and hold nothing yet.
    three.c.func_shift_load_matrix(1, 0);
    EXPECT_EQ(three.statuses(), (std::vector<int>{0, 0, 0, 8, 8, 8, 8, 8, 8}));
    three.c.func_shift_load_matrix(2, 0);  // outside -1 ... 1: nothing
    three.c.func_shift_load_matrix(0, -2);
    EXPECT_EQ(three.statuses(), (std::vector<int>{0, 0, 0, 8, 8, 8, 8, 8, 8}));
    for (int k = 0; k < 9; ++k) three.c.load_matrix[k / 3][k % 3] = static_cast<unsigned char>(k + 1);
    three.c.func_shift_load_matrix(-1, 1);  // column step first, then the row step
    // The column step turns 1 to 9 into 0 1 2 / 0 4 5 / 0 7 8. The row step then moves the lower
    // two rows up and clears the last.
    EXPECT_EQ(three.statuses(), (std::vector<int>{0, 4, 5, 0, 7, 8, 0, 0, 0}));
}

TEST(ScrollCtrl, LeavingTheMosaicShiftsItOneBlockKeepingWhatIsLoaded)
{
    GridSource grid;
    Control ctl(3);
    ctl.c.source = grid.make();
    ctl.c.func_init_bitmaps(nullptr);
    ctl.c.func_set_patch_block_loc(2, 3, 0, 0);
    // Alternating 8 and 1 makes a shift in the wrong direction visible in the statuses.
    for (int k = 0; k < 9; ++k) ctl.c.load_matrix[k / 3][k % 3] = static_cast<unsigned char>(k % 2 ? 8 : 1);
    // One pixel below the lower threshold of -10. The mosaic moves one block left, so the same
    // image point is now at -11 + 320 = 309.
    ctl.c.src_x = -11;
    ctl.c.src_y = 5;
    EXPECT_EQ(ctl.c.func_set_reload_status(), 1);
    EXPECT_EQ(ctl.c.src_x, 309);
    EXPECT_EQ(ctl.c.src_y, 5);
    EXPECT_EQ(ctl.statuses(), (std::vector<int>{0, 1, 8, 0, 8, 1, 0, 1, 8}));
    EXPECT_EQ(ctl.c.pos_block_col[0][0], 2);  // the mosaic starts one block further left
    EXPECT_EQ(ctl.c.pos_block_col[1][2], 4);
    EXPECT_EQ(ctl.c.pos_block_row[2][1], 4);
    ctl.c.src_x = 100;
    EXPECT_EQ(ctl.c.func_set_reload_status(), 0);
    // Both offsets exceed the upper threshold of 649, so 320 is taken from each and the first
    // block goes from (2, 2) to (3, 3).
    ctl.c.src_x = 650;
    ctl.c.src_y = 700;
    EXPECT_EQ(ctl.c.func_set_reload_status(), 1);  // left and up at once
    EXPECT_EQ(ctl.c.src_x, 330);
    EXPECT_EQ(ctl.c.src_y, 380);
    EXPECT_EQ(ctl.c.pos_block_col[0][0], 3);
    EXPECT_EQ(ctl.c.pos_block_row[0][0], 3);

    Cpp_bm_image bm;
    bm.pw_set_bitmap_size(960, 960);
    // The mosaic now covers block rows and columns 3 to 5, hence 300 map units each way. Over 960
    // pixels that gives 3.2 pixels per unit.
    ctl.c.func_set_scale(&bm);
    EXPECT_EQ(bm.area_min.x, 300);
    EXPECT_EQ(bm.area_max.x, 600);
    EXPECT_EQ(bm.area_max.y, -300);
    EXPECT_EQ(bm.area_min.y, -600);
    EXPECT_DOUBLE_EQ(bm.pw_get_xscale(), 3.2);
}

// Loaded by priority, the window shows the image pixels at its offset, at every depth.
TEST(ScrollCtrl, LoadedWindowShowsTheImageAtEveryDepth)
{
    for (int bpp : {16, 24, 32}) {
        // The depth is a global setting and has to be chosen before the bitmaps are created. It
        // goes back to 32 after the loop so that later tests are not affected.
        ZelSetScreenBitsPerPixel(bpp);
        GridSource grid;
        grid.across = 3;  // the mosaic runs past the image's right edge
        grid.failing = {{1, 2}};
        Control ctl(5);
        ctl.c.source = grid.make();
        ctl.c.func_init_bitmaps(nullptr);
        ctl.c.func_set_patch_block_loc(0, 0, 0, 0);
        ctl.c.src_x = 700;
        ctl.c.src_y = 560;
        ctl.c.func_set_load_matrix();
        std::vector<unsigned char> buffer(kB * kB);
        // The failing block makes the pass report 40 but does not stop it: block (2, 2), also
        // visible, is loaded all the same.
        EXPECT_EQ(ctl.c.func_load_patches_by_mode(SCROLL_VISIBLE, buffer.data()), 40);  // block (1, 2) fails
        EXPECT_EQ(ctl.c.func_load_patches_by_mode(SCROLL_NEXT, buffer.data()), 1);
        EXPECT_EQ(ctl.c.func_load_patches_by_mode(SCROLL_FAR, buffer.data()), 1);
        EXPECT_EQ(ctl.c.load_matrix[1][2], SCROLL_VISIBLE);  // kept for a later pass
        EXPECT_EQ(ctl.c.load_matrix[2][2], SCROLL_LOADED);
        EXPECT_EQ(ctl.c.load_matrix[1][4], SCROLL_LOADED);  // outside the image: painted, done

        CBitmap shown;
        shown.CreateBitmap(300, 200, 1, bpp, nullptr);
        CDC target;
        target.CreateCompatibleDC(nullptr);
        target.SelectObject(&shown);
        ctl.c.func_refresh_block_image(&target, 300, 200);
        // The 300 x 200 window spans columns 700 to 999 and rows 560 to 759. Real image shows for
        // x below 260 and y from 80; the rest is the failed block or lies beyond column 959.
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 300; x += 3) {
                const int col = 700 + x, row = 560 + y;
                const bool failed = row / kB == 1 && col / kB == 2;
                const bool outside = col / kB >= 3;
                const unsigned char v = grey_at(col, row);
                COLORREF want = failed || outside ? RGB(1, 1, 1) : RGB(v, v, v);
                // 16-bit pixels keep five bits per channel, so the expected colour goes through
                // the same packing before it is compared.
                if (bpp == 16) want = zel_unpack_555(zel_pack_555(want));
                ASSERT_EQ(shown.GetPixelColor(x, y), want) << bpp << " at " << x << "," << y;
            }
        // A window partly beyond the mosaic shows (1, 1, 1) there.
        ctl.c.src_x = -10;
        // Bitmap pixel (5, 5) now corresponds to mosaic column -5, left of the first block.
        ctl.c.func_refresh_block_image(&target, 300, 200);
        EXPECT_EQ(shown.GetPixelColor(5, 5), bpp == 16 ? zel_unpack_555(zel_pack_555(RGB(1, 1, 1))) : RGB(1, 1, 1));
        // Block positions outside the 5 x 5 mosaic are refused with 0, both past the end and below
        // zero.
        EXPECT_EQ(ctl.c.func_plot_nm_buffer95(5, 0, buffer.data()), 0);
        EXPECT_EQ(ctl.c.func_plot_nm_buffer95(0, -1, buffer.data()), 0);
    }
    ZelSetScreenBitsPerPixel(32);
}

TEST(ScrollCtrl, LargerWindowsKeepABlockBeyondEverySide)
{
    Control ctl(7, 6);
    EXPECT_EQ(ctl.c.func_set_window_size(1000, 700), 1);  // ceil(1000/320) + 3 = 7, ceil(700/320) + 3 = 6
    EXPECT_EQ(ctl.c.lower_threshold.x, 319);
    // The right limit leaves one whole block beyond the window: 1920 - 1000 = 920.
    EXPECT_EQ(ctl.c.upper_threshold.x, 320 * 6 - 1000);
    EXPECT_EQ(ctl.c.upper_threshold.y, 320 * 5 - 700);
    ctl.c.src_x = 330;
    ctl.c.src_y = 320;
    ctl.c.func_set_load_matrix();
    EXPECT_EQ(ctl.visible_columns(), (std::vector<int>{1, 2, 3, 4}));  // 330 ... 1329
    // As in the 5 x 5 case, the outermost ring is far and the blocks inside it that are not
    // visible come next.
    EXPECT_EQ(ctl.c.load_matrix[0][0], SCROLL_FAR);
    EXPECT_EQ(ctl.c.load_matrix[4][5], SCROLL_NEXT);
    EXPECT_EQ(ctl.c.load_matrix[3][4], SCROLL_VISIBLE);  // rows 320 ... 1019: 1, 2, 3
    EXPECT_EQ(ctl.c.load_matrix[4][4], SCROLL_NEXT);
    EXPECT_EQ(ctl.c.func_set_window_size(1400, 700), 0);  // needs 8 columns
}

TEST(ScrollCtrl, StopLoadingWaitsForTheLoaderAndNeverLosesAStop)
{
    Control idle(3);
    idle.c.func_stop_loading();  // state 0: returns at once
    EXPECT_EQ(idle.c.loading_state.load(), SCROLL_IDLE);

    GridSource grid;
    grid.failing = {{1, 1}, {2, 3}, {4, 0}};  // reads that fail are retried pass after pass
    Control ctl(5);
    ctl.c.source = grid.make();
    ctl.c.func_init_bitmaps(nullptr);
    ctl.c.func_set_patch_block_loc(0, 0, 0, 0);
    CEvent event;
    std::thread loader([&] {
        std::vector<unsigned char> buffer(kB * kB);
        for (;;) {
            event.Lock();
            if (ctl.c.loading_state.load() == SCROLL_END_LOOP) break;
            // When loading may not begin, the thread waits for the next event without calling
            // func_end_loading, so the two calls stay paired.
            if (!ctl.c.func_begin_loading()) continue;
            // A result of 2 skips the remaining priorities, whereas a failed read (40) lets them
            // go on. func_end_loading runs in both cases.
            for (int status : {SCROLL_VISIBLE, SCROLL_NEXT, SCROLL_FAR})
                if (ctl.c.func_load_patches_by_mode(status, buffer.data()) == 2) break;
            ctl.c.func_end_loading();
        }
        ctl.c.func_loader_finished();
    });
    CBitmap shown;
    shown.CreateBitmap(320, 320, 1, 32, nullptr);
    CDC target;
    target.CreateCompatibleDC(nullptr);
    target.SelectObject(&shown);
    // The display thread: stop, move, reschedule, restart, refresh, many times over.
    for (int k = 0; k < 60; ++k) {
        if (k % 2) ctl.c.func_stop_loading();  // returns once the loader is idle
        // Position, mosaic and priorities change between hold and release, and the event is set
        // only afterwards, so the wake-up follows a finished schedule.
        ctl.c.func_hold_loading();
        ASSERT_EQ(ctl.c.loading_state.load(), SCROLL_HELD);
        // Steps run from -100 to 122 across and -90 to 122 down. They go both ways and stay below
        // one block, which matches a mosaic that moves one block at a time.
        ctl.c.func_shift_src((k % 7) * 37 - 100, (k % 5) * 53 - 90);
        ctl.c.func_set_reload_status();
        ctl.c.func_set_load_matrix();
        ctl.c.func_release_loading();
        event.SetEvent();
        ctl.c.func_refresh_block_image(&target, 320, 320);
    }
    // The loop has to be ended before the join, since the loader otherwise waits on the event for
    // good.
    ctl.c.func_stop_loop(&event);
    loader.join();
    EXPECT_EQ(ctl.c.loading_state.load(), SCROLL_IDLE);
    EXPECT_GT(grid.reads.load(), 0);
}

}  // namespace
