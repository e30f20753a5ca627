/*
 * Keeps a grid of 320 x 320 blocks around a window on a zoomed picture and fills it on the calling
 * thread or on a loader thread. The window's origin is held in two parts, the display index of the
 * grid's first block and the window's offset inside the grid, which must change together. setup
 * comes first; until it has succeeded, moving, loading and painting return at once. A move holds
 * the loader, changes offsets and load matrix, then releases the loader and wakes it through the
 * event.
 */
#include "view_mosaic.h"

#include <cstdlib>
#include <vector>

namespace zelview {

namespace {

constexpr int kBlock = 320;

// Rounds down for negative values too, where plain division rounds toward zero: -50 gives -(369 /
// 320) = -1, and -320 also gives -1.
int floor_div(int v) { return v >= 0 ? v / kBlock : -((-v + kBlock - 1) / kBlock); }

// Mosaic size for a window side: 3 for a window within one block, else a block beyond it on every side.
int blocks_for(int side, int mosaic)
{
    // An automatic 900-pixel side gives 1219 / 320 + 3 = 6, since such a window can touch four
    // blocks and needs one more at each end.
    return side <= kBlock && mosaic != 0 ? mosaic : (side + kBlock - 1) / kBlock + 3;
}

}  // namespace

ViewMosaic::~ViewMosaic()
{
    stop_loader();
    ctl_.func_delete_bitmaps();
    ctl_.func_release();
}

std::string ViewMosaic::setup(ViewImage* image, int code, int kind, int width, int height, int mosaic)
{
    // The loader uses the bitmaps and the control's settings, so it ends before either is
    // replaced. It is not started again here.
    stop_loader();
    ctl_.func_delete_bitmaps();
    ready_ = false;
    if (!image || !image->is_open()) return "no image";
    if (!image->supports(code)) return "zoom code " + std::to_string(code) + " is not available for this image";
    if (width <= 0 || height <= 0) return "the view has no size";
    if (mosaic != 0 && mosaic != 3 && mosaic != 5) return "the mosaic is 3, 5 or auto";
    if (mosaic != 0 && (width > kBlock || height > kBlock)) mosaic = 0;  // a larger window needs more blocks
    image_ = image;
    code_ = code;
    width_ = width;
    height_ = height;
    const int columns = mosaic ? mosaic : blocks_for(width, 0);
    const int rows = mosaic ? mosaic : blocks_for(height, 0);
    if (ctl_.func_initialize(columns, rows) != 1) return "out of memory for the mosaic";
    ctl_.func_set_window_size(width, height);
    ctl_.source = image->source(code, kind);
    ctl_.zoom_code = code;
    ctl_.read_kind = kind;
    if (ctl_.func_init_bitmaps(nullptr) != 1) return "out of memory for the mosaic";
    ready_ = true;
    go_to(0, 0);
    return "";
}

void ViewMosaic::go_to(int u, int v)
{
    if (!ready_) return;
    ctl_.func_hold_loading();
    // The window's block sits one block (two in the 5 x 5 mosaic) in from the mosaic's edge.
    const int margin = ctl_.columns == 5 && ctl_.window_width <= kBlock ? 2 : 1;
    const int margin_rows = ctl_.rows == 5 && ctl_.window_height <= kBlock ? 2 : 1;
    // For u = -50 with margin 1 the first column is -1 - 1 = -2 and src_x is -50 + 640 = 590, so
    // the two still add up to u.
    first_col_ = floor_div(u) - margin;
    first_row_ = floor_div(v) - margin_rows;
    ctl_.src_x = u - first_col_ * kBlock;
    ctl_.src_y = v - first_row_ * kBlock;
    const ZelBlockPosition p = image_->position_of(code_, first_row_, first_col_);
    ctl_.func_set_patch_block_loc(p.block_row, p.block_col, p.sub_row, p.sub_col);
    ctl_.func_reset_load_matrix();
    ctl_.func_set_load_matrix();
    ctl_.func_release_loading();
    wake();
}

void ViewMosaic::pan(int dx, int dy)
{
    if (!ready_) return;
    // A jump beyond the mosaic is a new view; a smaller move keeps what is loaded.
    if (std::abs(dx) >= 2 * kBlock || std::abs(dy) >= 2 * kBlock) {
        go_to(origin_u() + dx, origin_v() + dy);
        return;
    }
    ctl_.func_hold_loading();
    ctl_.func_shift_src(dx, dy);
    // The block index takes up the whole blocks by which src_x and src_y changed, so the origin
    // stays as panned: a src_x that drops by 320 adds one to first_col_.
    for (int guard = 0; guard < 4; ++guard) {
        const int x = ctl_.src_x, y = ctl_.src_y;
        if (ctl_.func_set_reload_status() == 0) break;
        first_col_ += (x - ctl_.src_x) / kBlock;
        first_row_ += (y - ctl_.src_y) / kBlock;
    }
    ctl_.func_set_load_matrix();
    ctl_.func_release_loading();
    wake();
}

int ViewMosaic::origin_u() const { return first_col_ * kBlock + ctl_.src_x; }
int ViewMosaic::origin_v() const { return first_row_ * kBlock + ctl_.src_y; }

int ViewMosaic::load_now()
{
    if (!ready_) return 0;
    std::vector<unsigned char> buffer(static_cast<size_t>(kBlock) * kBlock * 3);
    int first = 1;
    for (int status : {SCROLL_VISIBLE, SCROLL_NEXT, SCROLL_FAR}) {
        const int rc = ctl_.func_load_patches_by_mode(status, buffer.data());
        // A failing status does not stop the later ones; the caller gets the first result other
        // than 1.
        if (rc != 1 && first == 1) first = rc;
    }
    return first;
}

void ViewMosaic::wake()
{
    // Cleared before the event is set, or a loader that finished at once could have its true
    // overwritten.
    complete_.store(false);
    event_.SetEvent();
}

void ViewMosaic::start_loader(std::function<void()> changed)
{
    if (!ready_ || loader_.joinable()) return;
    changed_ = std::move(changed);
    loader_ = std::thread([this] {
        std::vector<unsigned char> buffer(static_cast<size_t>(kBlock) * kBlock * 3);
        for (;;) {
            event_.Lock();
            if (ctl_.loading_state.load() == SCROLL_END_LOOP) break;
            if (!ctl_.func_begin_loading()) continue;
            bool whole = true;
            for (int status : {SCROLL_VISIBLE, SCROLL_NEXT, SCROLL_FAR}) {
                pass_.store(status);
                const int rc = ctl_.func_load_patches_by_mode(status, buffer.data());
                if (rc != 1) whole = false;  // stopped, or a block to retry
                if (rc == 2) break;
                if (changed_) changed_();
            }
            pass_.store(0);
            // Complete only when no move came in meanwhile (a move clears it and wakes the loader).
            if (whole && !ctl_.func_do_i_have_to_stop()) complete_.store(true);
            ctl_.func_end_loading();
            if (changed_) changed_();
        }
        pass_.store(0);
        ctl_.func_loader_finished();
    });
    wake();
}

void ViewMosaic::stop_loader()
{
    if (!loader_.joinable()) return;
    ctl_.func_stop_loop(&event_);
    loader_.join();
    // Takes back a signal the loader did not use, so that a later loader does not start on it.
    event_.ResetEvent();
}

bool ViewMosaic::visible_waiting()
{
    if (!ready_) return false;
    ctl_.func_hold_loading();
    bool waiting = false;
    for (int i = 0; i < ctl_.rows; ++i)
        for (int j = 0; j < ctl_.columns; ++j)
            waiting = waiting || (ctl_.visible[i][j] && ctl_.load_matrix[i][j] != SCROLL_LOADED);
    ctl_.func_release_loading();
    if (waiting) wake();
    return waiting;
}

void ViewMosaic::paint(CDC* target)
{
    if (ready_) ctl_.func_refresh_block_image(target, width_, height_);
}

}  // namespace zelview
