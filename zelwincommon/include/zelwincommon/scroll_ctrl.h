#pragma once
// Smooth panning over a large image at one zoom code: a mosaic of columns x rows display blocks of
// 320 x 320 pixels in an off-screen bitmap with the visible window inside it. The display thread
// moves the window's source offset, shifts the mosaic by one block when the window comes near an
// edge (blocks already loaded move with it) and assigns load priorities; a loading thread loads
// blocks by priority into the mosaic.
//
// Modes: 3 x 3 and 5 x 5 for windows of at most 320 x 320; for a larger window of W x H at least
// ceil(W / 320) + 3 columns and ceil(H / 320) + 3 rows, visibility from the window's whole extent and
// thresholds 319 and 320 (n - 1) - W, so a whole block stays beyond the window on every side.
//
// Threads: the loading state is the only field both threads write while loading runs, always by an
// atomic read-modify-write. The display thread holds the loader (func_hold_loading: a running pass
// stops, no new one starts) while it shifts the mosaic or changes the load matrix or the block
// positions; the mosaic lock guards the mosaic bitmap between a block copy and a refresh.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "zelcommon/tiled_image.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/bitmap_geometry.h"
#include "zelwincommon/export.h"
#include "zelwincommon/gdi.h"

// Load statuses of a display block.
inline constexpr unsigned char SCROLL_NOT_SCHEDULED = 0;
inline constexpr unsigned char SCROLL_VISIBLE = 1;
inline constexpr unsigned char SCROLL_NEXT = 2;
inline constexpr unsigned char SCROLL_FAR = 4;
inline constexpr unsigned char SCROLL_LOADED = 8;
// Loading states.
inline constexpr int32_t SCROLL_IDLE = 0;
inline constexpr int32_t SCROLL_WORKING = 1;
inline constexpr int32_t SCROLL_STOP = 2;
inline constexpr int32_t SCROLL_END_LOOP = 3;
inline constexpr int32_t SCROLL_HELD = 4;  // the display thread works on the mosaic: no pass may start

// The four values that name a display block: block row, block column, sub-block row and column.
struct ZelBlockPosition {
    int block_row = 0;
    int block_col = 0;
    int sub_row = 0;
    int sub_col = 0;
};

// Where display blocks come from: whether a block exists, reading one (320 x 320 pixels of the
// source's bands, interleaved) with a result of 1 on success, and moving a position by one display
// block (row step, column step of -1, 0 or 1).
struct ZelDisplayBlockSource {
    int bands = 1;
    std::function<bool(const ZelBlockPosition&)> exists;
    std::function<int(const ZelBlockPosition&, unsigned char* buffer)> read;
    std::function<void(ZelBlockPosition&, int row_step, int col_step)> step;
    std::function<void(const ZelBlockPosition&, Cp_dbl2* lower_left, Cp_dbl2* upper_right)> extent;
};

// An event the loading thread waits on (set by the display thread).
class ZELWINCOMMON_API CEvent {
public:
    void SetEvent();
    void ResetEvent();
    // Waits until set (and resets it); false when the time ran out (milliseconds; negative waits for ever).
    bool Lock(int timeout_ms = -1);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

class ZELWINCOMMON_API C_scroll_ctrl {
public:
    int32_t zoom_code = 0;
    int32_t read_kind = 11;
    int32_t pyramid_set = 0;
    C_img_pyramid* pyramid = nullptr;  // owned: opened by func_set_compressed_pyramid
    ZelDisplayBlockSource source;      // the pyramid's blocks once it is set, or the viewer's own
    CDC* mosaic_dc = nullptr;
    CBitmap* mosaic_bitmap = nullptr;
    CDC* second_dc = nullptr;
    CBitmap* second_bitmap = nullptr;
    CDC* block_dc = nullptr;
    CBitmap* block_bitmap = nullptr;
    unsigned char** load_matrix = nullptr;  // [rows][columns]
    int** pos_block_row = nullptr;
    int** pos_block_col = nullptr;
    int** pos_sub_row = nullptr;
    int** pos_sub_col = nullptr;
    int32_t src_x = 0;
    int32_t src_y = 0;
    std::atomic<int32_t> loading_state{SCROLL_IDLE};
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t last_column = 0;
    int32_t last_row = 0;
    int** visible = nullptr;  // [rows][columns]
    int* col_start = nullptr;
    int* col_end = nullptr;
    int* row_start = nullptr;
    int* row_end = nullptr;
    Cp_int2 lower_threshold;
    Cp_int2 upper_threshold;
    int32_t window_width = 320;  // the visible window
    int32_t window_height = 320;
    std::mutex mosaic_lock;

    C_scroll_ctrl() = default;
    // Releases the pyramid it opened (a copy opened none).
    ~C_scroll_ctrl();
    // Copies share the bitmaps, matrices and pyramid and must not release them.
    C_scroll_ctrl(const C_scroll_ctrl& other);
    C_scroll_ctrl& operator=(const C_scroll_ctrl& other);

    // columns and rows: 3 or 5, or more for a larger window (func_set_window_size): 1, or 51.
    int func_initialize(int columns, int rows);
    // The visible window's size; sets the thresholds of the larger mode. 1, or 0 when the mosaic is
    // too small for the window.
    int func_set_window_size(int width, int height);
    // 1, or 0 when a bitmap could not be made.
    int func_init_bitmaps(const CDC* client);
    void func_delete_bitmaps();
    // ppt_set_compressed_pyramid without progress or rebuild; on success the blocks come from the
    // pyramid at the control's zoom code and read kind. The result.
    int func_set_compressed_pyramid(const char* path);
    void func_release_compressed_pyramid();
    // The blocks of the pyramid at the current zoom code and read kind (after either changed).
    void func_use_pyramid_source();
    // Half a display block in pixels of the pyramid's index picture; 0 without a pyramid.
    int func_block_size_on_index() const;
    void func_white_out_bitmaps();
    void func_release();
    void func_reset_load_matrix();
    void func_set_patch_block_loc(int block_row, int block_col, int sub_row, int sub_col);
    void func_set_scale(Cpp_bm_image* image);
    void func_shift_src(int dx, int dy);
    void func_set_3X3_load_matrix();
    void func_set_5X5_load_matrix();
    // The priorities of the mode the control was initialised for.
    void func_set_load_matrix();
    void func_shift_load_matrix(int row_step, int col_step);
    int func_set_reload_status();
    void func_shift_reload_status(int direction);
    int func_load_patches_by_mode(int status, unsigned char* block_buffer);
    int func_plot_single_patch(unsigned char* block_buffer, int row, int column);
    int func_plot_nm_buffer95(int row, int column, unsigned char* block_buffer);
    void func_refresh_block_image(CDC* target, int width, int height);
    // 1 when a stop, or the end of the loading loop, is pending.
    int func_do_i_have_to_stop() const
    {
        const int32_t s = loading_state.load();
        return s == SCROLL_STOP || s == SCROLL_END_LOOP ? 1 : 0;
    }
    // Loader side: a pass starts with 0 -> 1 (false while a stop or an end is pending) and ends with
    // 1 or 2 -> 0; the loop, once it saw 3, leaves with func_loader_finished (-> 0).
    bool func_begin_loading();
    void func_end_loading();
    void func_loader_finished();
    void func_stop_loading();
    // The display thread's way to change the mosaic, the load matrix or the positions: stops a
    // running pass and keeps the next from starting until func_release_loading. Not while held.
    void func_hold_loading();
    void func_release_loading();
    void func_stop_loop(CEvent* event);

private:
    void set_thresholds();
    bool owns_pyramid_ = false;
    void visible_span(int offset, int extent, const int* starts, int count, int* first, int* last) const;
    void mark_priorities(int inner_first, int inner_last_col, int inner_last_row, unsigned char outer);
    bool larger_mode() const;
};

// Whether a mosaic of row_steps x col_steps display blocks fits the image: the position moved once by
// (row_step, col_step), then the block row_steps down and col_steps right must both lie in its grid.
ZELWINCOMMON_API int zel_check_block_loc(Cp_blk_access* access, int code, int row_steps, int col_steps, int block_row,
                                         int block_col, int sub_row, int sub_col, int row_step, int col_step);
