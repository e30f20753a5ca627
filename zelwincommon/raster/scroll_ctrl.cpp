/*
 * Keeps a mosaic bitmap of display blocks larger than the window, so that scrolling is mostly a
 * copy out of memory. The window's corner in the mosaic is src_x, src_y; when it passes a
 * threshold, pixels, block positions and load statuses move by one block together. Block content
 * comes through the callbacks in source, and load_matrix says which blocks to fetch first. Set up
 * in the order func_initialize, func_init_bitmaps, a block source, func_set_patch_block_loc,
 * func_set_load_matrix, then func_load_patches_by_mode. The loader and the window meet at two
 * points: mosaic_lock guards the pixels and loading_state carries the requests to stop, hold or
 * end.
 */
#include "zelwincommon/scroll_ctrl.h"

#include <algorithm>
#include <chrono>

#include "raster/picture_writer.h"
#include "raster/pixel_copy.h"
#include "zelcommon/language.h"
#include "zelcommon/strings_matrix.h"
#include "zelwincommon/raster_plot.h"
#include "zelwincommon/symbols.h"

namespace {

constexpr int kBlock = PW_DISPLAY_BLOCK;

// The release functions take the highest indexes, as cmatrix and imatrix do, hence the minus 1.
// The counts must still be those of the allocation.
template <class T>
void free_rows(T**& m, int rows, int columns, void (*release)(T**, int, int))
{
    if (m) release(m, rows - 1, columns - 1);
    m = nullptr;
}

// The bitmap is deselected before it is deleted, so the device never refers to a dead one. Null
// pointers pass through, and the cleared references let func_init_bitmaps build new ones.
void delete_dc_and_bitmap(CDC*& dc, CBitmap*& bitmap)
{
    if (dc) dc->SelectObject(static_cast<CBitmap*>(nullptr));
    delete bitmap;
    delete dc;
    bitmap = nullptr;
    dc = nullptr;
}

}  // namespace

void CEvent::SetEvent()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // This wakes all waiters, but the first to get the mutex clears m_set in Lock, so one SetEvent
    // lets a single waiter through.
    m_cv.notify_all();
}

void CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

// A negative timeout waits without limit, and 0 only polls. A SetEvent that came before the call
// is remembered, but several of them merge into one. A timeout returns false.
bool CEvent::Lock(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeout_ms < 0)
        m_cv.wait(lock, [this] { return m_set; });
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_set; }))
        return false;
    m_set = false;
    return true;
}

C_scroll_ctrl::C_scroll_ctrl(const C_scroll_ctrl& other) { *this = other; }

// Copies pointers, not contents: both objects then use the same matrices and bitmaps, so free
// those through one of them only. The target's own pointers are overwritten, so release what it
// holds beforehand. mosaic_lock is not copied.
C_scroll_ctrl& C_scroll_ctrl::operator=(const C_scroll_ctrl& other)
{
    if (this == &other) return *this;
    zoom_code = other.zoom_code;
    read_kind = other.read_kind;
    pyramid_set = other.pyramid_set;
    pyramid = other.pyramid;  // shared: the copy does not own it
    owns_pyramid_ = false;
    // The pyramid callbacks hold a raw pointer to the pyramid, so the owning object must outlive
    // the use of this copy.
    source = other.source;
    mosaic_dc = other.mosaic_dc;
    mosaic_bitmap = other.mosaic_bitmap;
    second_dc = other.second_dc;
    second_bitmap = other.second_bitmap;
    block_dc = other.block_dc;
    block_bitmap = other.block_bitmap;
    load_matrix = other.load_matrix;
    pos_block_row = other.pos_block_row;
    pos_block_col = other.pos_block_col;
    pos_sub_row = other.pos_sub_row;
    pos_sub_col = other.pos_sub_col;
    src_x = other.src_x;
    src_y = other.src_y;
    // The atomic is copied by value: later requests to stop or hold reach only the object they are
    // made on.
    loading_state.store(other.loading_state.load());
    columns = other.columns;
    rows = other.rows;
    last_column = other.last_column;
    last_row = other.last_row;
    visible = other.visible;
    col_start = other.col_start;
    col_end = other.col_end;
    row_start = other.row_start;
    row_end = other.row_end;
    lower_threshold = other.lower_threshold;
    upper_threshold = other.upper_threshold;
    window_width = other.window_width;
    window_height = other.window_height;
    return *this;
}

// Returns 0 for a grid under 3 x 3, ZEL_NO_MEMORY if an allocation fails, otherwise 1. It can be
// called again for another grid size, but bitmaps already made keep their old size.
int C_scroll_ctrl::func_initialize(int column_count, int row_count)
{
    if (column_count < 3 || row_count < 3) return 0;
    // Must come before columns and rows change, because the matrices are freed with the old
    // counts.
    func_release();
    columns = column_count;
    rows = row_count;
    last_column = columns - 1;
    last_row = rows - 1;
    zoom_code = 0;
    read_kind = 11;
    loading_state.store(SCROLL_IDLE);
    // With the flag at 0 func_use_pyramid_source does nothing, so attach the pyramid after this
    // call.
    pyramid_set = 0;
    col_start = new (std::nothrow) int[columns];
    col_end = new (std::nothrow) int[columns];
    row_start = new (std::nothrow) int[rows];
    row_end = new (std::nothrow) int[rows];
    load_matrix = cmatrix(last_row, last_column);
    pos_block_row = imatrix(last_row, last_column);
    pos_block_col = imatrix(last_row, last_column);
    pos_sub_row = imatrix(last_row, last_column);
    pos_sub_col = imatrix(last_row, last_column);
    visible = imatrix(last_row, last_column);
    // Whichever allocation failed, func_release frees the others, since it accepts null pointers.
    if (!col_start || !col_end || !row_start || !row_end || !load_matrix || !pos_block_row || !pos_block_col ||
        !pos_sub_row || !pos_sub_col || !visible) {
        func_release();
        return ZEL_NO_MEMORY;
    }
    // Ends are inclusive: with blocks of 320 pixels, column 1 runs from 320 to 639.
    for (int i = 0; i < columns; ++i) {
        col_start[i] = kBlock * i;
        col_end[i] = kBlock * i + kBlock - 1;
    }
    for (int i = 0; i < rows; ++i) {
        row_start[i] = kBlock * i;
        row_end[i] = kBlock * i + kBlock - 1;
    }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            visible[i][j] = 0;
            pos_block_row[i][j] = pos_block_col[i][j] = pos_sub_row[i][j] = pos_sub_col[i][j] = 0;
        }
    // Reads the start and end arrays, so they have to be filled by now.
    set_thresholds();
    func_reset_load_matrix();
    return 1;
}

// False only for a window of at most one block each way on a grid with 3 or 5 blocks per side. The
// fixed cases in set_thresholds and visible_span rely on that, as such a window touches no more
// than two blocks per axis.
bool C_scroll_ctrl::larger_mode() const
{
    return window_width > kBlock || window_height > kBlock || (columns != 3 && columns != 5) ||
           (rows != 3 && rows != 5);
}

// Sets the range of src_x and src_y within which no shift is made. In larger mode with a width of
// 800 and 6 columns of 320, the range is 319 to 800. A shift from 801 lands on 481 and one from
// 318 on 638, both inside, so one shift never triggers the opposite one.
void C_scroll_ctrl::set_thresholds()
{
    if (!col_start) return;
    lower_threshold = Cp_int2();
    upper_threshold = Cp_int2();
    if (larger_mode()) {
        // A whole block beyond the window on every side.
        if (columns >= (window_width + kBlock - 1) / kBlock + 3) {
            lower_threshold.x = kBlock - 1;
            upper_threshold.x = kBlock * (columns - 1) - window_width;
        }
        if (rows >= (window_height + kBlock - 1) / kBlock + 3) {
            lower_threshold.y = kBlock - 1;
            upper_threshold.y = kBlock * (rows - 1) - window_height;
        }
        return;
    }
    // Five columns of 320 give 319 to 960, which leaves column 4 in reserve on the right. Three
    // columns have no reserve: the range is -10 to 649, so the window may run a few pixels over
    // the edge before a shift.
    if (columns == 5) {
        lower_threshold.x = col_end[0];
        upper_threshold.x = col_start[3];
    } else {
        lower_threshold.x = col_start[0] - 10;
        upper_threshold.x = col_end[1] + 10;
    }
    if (rows == 5) {
        lower_threshold.y = row_end[0];
        upper_threshold.y = row_start[3];
    } else {
        lower_threshold.y = row_start[0] - 10;
        upper_threshold.y = row_end[1] + 10;
    }
}

// The size is stored even when the result is 0 because the grid is too small for it; only a width
// or height of zero or less changes nothing. Before func_initialize it is just kept, and the
// thresholds follow there.
int C_scroll_ctrl::func_set_window_size(int width, int height)
{
    if (width <= 0 || height <= 0) return 0;
    window_width = width;
    window_height = height;
    set_thresholds();
    if (!col_start) return 1;
    // Larger mode needs the blocks the window fills, rounded up, plus three: 800 x 600 with blocks
    // of 320 takes 3 + 3 columns and 2 + 3 rows.
    const bool fits =
        !larger_mode() || (columns >= (width + kBlock - 1) / kBlock + 3 && rows >= (height + kBlock - 1) / kBlock + 3);
    return fits ? 1 : 0;
}

// Needs columns and rows from func_initialize. The block bitmap is a staging area where one block
// is converted before it goes into the mosaic.
int C_scroll_ctrl::func_init_bitmaps(const CDC* client)
{
    const int width = columns * kBlock;
    const int height = rows * kBlock;
    auto make = [client](CDC*& dc, CBitmap*& bitmap, int w, int h) {
        // An existing device is kept with its bitmap, so call func_delete_bitmaps first when the
        // grid has changed size.
        if (dc) return;
        dc = new CDC;
        dc->CreateCompatibleDC(client);
        bitmap = new CBitmap;
        // Without a client device the new memory device gives the screen's depth.
        bitmap->CreateCompatibleBitmap(client ? static_cast<const ZelBitmapHost*>(client) : dc, w, h);
        dc->SelectObject(bitmap);
    };
    make(mosaic_dc, mosaic_bitmap, width, height);
    make(second_dc, second_bitmap, width, height);
    make(block_dc, block_bitmap, kBlock, kBlock);
    pw_black_out_bitmap(mosaic_dc, mosaic_bitmap);
    pw_black_out_bitmap(second_dc, second_bitmap);
    // A mosaic too large for memory has no pixels: say so rather than show nothing.
    return mosaic_bitmap->Bits() && second_bitmap->Bits() && block_bitmap->Bits() ? 1 : 0;
}

// Neither func_release nor the destructor frees the bitmaps, so this call is needed, through one
// object only if copies share them. mosaic_lock is not taken: stop the loader first.
void C_scroll_ctrl::func_delete_bitmaps()
{
    delete_dc_and_bitmap(mosaic_dc, mosaic_bitmap);
    delete_dc_and_bitmap(second_dc, second_bitmap);
    delete_dc_and_bitmap(block_dc, block_bitmap);
}

// Only pixels change. Blocks marked SCROLL_LOADED are not fetched again until
// func_reset_load_matrix clears their status.
void C_scroll_ctrl::func_white_out_bitmaps()
{
    std::lock_guard<std::mutex> lock(mosaic_lock);
    if (mosaic_dc) pw_white_out_bitmap(mosaic_dc, mosaic_bitmap);
    if (second_dc) pw_white_out_bitmap(second_dc, second_bitmap);
}

// Frees the pyramid only where this object owns it. The arrays and bitmaps stay, so a copy going
// out of scope does not pull them from under the other object.
C_scroll_ctrl::~C_scroll_ctrl()
{
    if (owns_pyramid_) func_release_compressed_pyramid();
}

// A second call does nothing, as the pointers are null by then. A null col_start or load_matrix
// also tells the other methods that there is no grid.
void C_scroll_ctrl::func_release()
{
    delete[] col_start;
    delete[] col_end;
    delete[] row_start;
    delete[] row_end;
    col_start = col_end = row_start = row_end = nullptr;
    free_rows(load_matrix, rows, columns, &free_cmatrix);
    free_rows(pos_block_row, rows, columns, &free_imatrix);
    free_rows(pos_block_col, rows, columns, &free_imatrix);
    free_rows(pos_sub_row, rows, columns, &free_imatrix);
    free_rows(pos_sub_col, rows, columns, &free_imatrix);
    free_rows(visible, rows, columns, &free_imatrix);
}

void C_scroll_ctrl::func_reset_load_matrix()
{
    if (!load_matrix) return;
    for (int i = 0; i < rows; ++i) std::fill(load_matrix[i], load_matrix[i] + columns, SCROLL_NOT_SCHEDULED);
}

// Takes the position of the top left block and walks the grid with source.step. Without a step
// callback all cells get that same position. The positions depend on the zoom code held by the
// source, so call this again after a zoom change.
void C_scroll_ctrl::func_set_patch_block_loc(int block_row, int block_col, int sub_row, int sub_col)
{
    if (!pos_block_row) return;
    ZelBlockPosition v{block_row, block_col, sub_row, sub_col};
    for (int i = 0; i < rows; ++i) {
        const ZelBlockPosition row_first = v;
        for (int j = 0; j < columns; ++j) {
            pos_block_row[i][j] = v.block_row;
            pos_block_col[i][j] = v.block_col;
            pos_sub_row[i][j] = v.sub_row;
            pos_sub_col[i][j] = v.sub_col;
            if (source.step) source.step(v, 0, 1);
        }
        // Goes back to the row's first column before stepping down; the walk to the right has
        // ended one block past the last column.
        v.block_col = row_first.block_col;
        v.sub_col = row_first.sub_col;
        if (source.step) source.step(v, 1, 0);
    }
}

// Map y grows upwards while rows run down, so the lower y comes from the last block and the upper
// y from the first. The image must have its bitmap size already, and the block positions must be
// set.
void C_scroll_ctrl::func_set_scale(Cpp_bm_image* image)
{
    if (!image || !pos_block_row || !source.extent) return;
    const ZelBlockPosition first{pos_block_row[0][0], pos_block_col[0][0], pos_sub_row[0][0], pos_sub_col[0][0]};
    const ZelBlockPosition last{pos_block_row[last_row][last_column], pos_block_col[last_row][last_column],
                                pos_sub_row[last_row][last_column], pos_sub_col[last_row][last_column]};
    Cp_dbl2 a, big_a, b, big_b;
    source.extent(first, &a, &big_a);
    source.extent(last, &b, &big_b);
    const Cp_dbl2 lo(a.x, b.y), hi(big_b.x, big_a.y);
    image->set_bitmap_range(&lo, &hi);
    image->get_bitmap_scale();
}

// Applies no limits; func_set_reload_status brings the offset back into range afterwards.
void C_scroll_ctrl::func_shift_src(int dx, int dy)
{
    src_x += dx;
    src_y += dy;
}

// Gives the inclusive range of blocks in view. The 3 and 5 block cases ignore extent and count a
// full block: offset 20 on three columns gives 0 to 1 even for a narrow window. Larger grids
// divide, rounding down for negative offsets: offset 500 with extent 800 gives 500 / 320 = 1 to
// 1299 / 320 = 4. The result is clamped to the grid.
void C_scroll_ctrl::visible_span(int offset, int extent, const int* starts, int count, int* first, int* last) const
{
    if (!larger_mode() && count == 3) {
        if (offset == starts[0])
            *first = *last = 0;
        else if (offset < starts[1])
            *first = 0, *last = 1;
        else if (offset == starts[1])
            *first = *last = 1;
        else if (offset < starts[2])
            *first = 1, *last = 2;
        else
            *first = *last = 2;
        return;
    }
    if (!larger_mode() && count == 5) {
        if (offset == starts[1])
            *first = *last = 1;
        else if (offset < starts[2])
            *first = 1, *last = 2;
        else if (offset == starts[2])
            *first = *last = 2;
        else if (offset < starts[3])
            *first = 2, *last = 3;
        else
            *first = *last = 3;
        return;
    }
    // The blocks the window's whole extent overlaps.
    const auto floor_div = [](int v) { return v >= 0 ? v / kBlock : -((-v + kBlock - 1) / kBlock); };
    *first = std::clamp(floor_div(offset), 0, count - 1);
    *last = std::clamp(floor_div(offset + extent - 1), 0, count - 1);
}

// Three passes, most urgent first, so that a later one cannot overwrite a more urgent mark. Marks
// are only raised: a loaded block stays loaded, and a block marked SCROLL_VISIBLE keeps that mark
// after leaving the view until it is loaded or shifted out.
void C_scroll_ctrl::mark_priorities(int inner_first, int inner_last_col, int inner_last_row, unsigned char outer)
{
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    visible_span(src_x, window_width, col_start, columns, &c0, &c1);
    visible_span(src_y, window_height, row_start, rows, &r0, &r1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            visible[i][j] = (i >= r0 && i <= r1 && j >= c0 && j <= c1) ? 1 : 0;
            unsigned char& s = load_matrix[i][j];
            if (visible[i][j] && s != SCROLL_LOADED) s = SCROLL_VISIBLE;
        }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            unsigned char& s = load_matrix[i][j];
            const bool inner = i >= inner_first && i <= inner_last_row && j >= inner_first && j <= inner_last_col;
            if (inner && s != SCROLL_LOADED && s != SCROLL_VISIBLE) s = SCROLL_NEXT;
        }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            unsigned char& s = load_matrix[i][j];
            if (s != SCROLL_VISIBLE && s != SCROLL_NEXT && s != SCROLL_LOADED) s = outer;
        }
}

// The inner area is the whole grid, so blocks out of view all become SCROLL_NEXT.
void C_scroll_ctrl::func_set_3X3_load_matrix()
{
    if (!load_matrix) return;
    mark_priorities(0, last_column, last_row, SCROLL_NEXT);
}

// The inner area leaves out the outermost ring, whose blocks become SCROLL_FAR unless they are in
// view or already marked.
void C_scroll_ctrl::func_set_5X5_load_matrix()
{
    if (!load_matrix) return;
    mark_priorities(1, last_column - 1, last_row - 1, SCROLL_FAR);
}

void C_scroll_ctrl::func_set_load_matrix()
{
    if (columns == 3 && rows == 3 && !larger_mode())
        func_set_3X3_load_matrix();
    else
        func_set_5X5_load_matrix();
}

// A step of 1 moves statuses to higher indexes, -1 to lower ones; larger steps are ignored. The
// row or column that comes free is SCROLL_NOT_SCHEDULED and waits for func_set_load_matrix.
void C_scroll_ctrl::func_shift_load_matrix(int row_step, int col_step)
{
    if (!load_matrix || row_step < -1 || row_step > 1 || col_step < -1 || col_step > 1) return;
    if (col_step == 1)
        for (int i = 0; i < rows; ++i) {
            // The ranges overlap, so the copy runs from the right; a forward copy would repeat the
            // first status along the row. The row loop below runs from the bottom for the same
            // reason.
            std::copy_backward(load_matrix[i], load_matrix[i] + last_column, load_matrix[i] + columns);
            load_matrix[i][0] = SCROLL_NOT_SCHEDULED;
        }
    else if (col_step == -1)
        for (int i = 0; i < rows; ++i) {
            std::copy(load_matrix[i] + 1, load_matrix[i] + columns, load_matrix[i]);
            load_matrix[i][last_column] = SCROLL_NOT_SCHEDULED;
        }
    if (row_step == 1) {
        for (int i = last_row; i > 0; --i) std::copy(load_matrix[i - 1], load_matrix[i - 1] + columns, load_matrix[i]);
        std::fill(load_matrix[0], load_matrix[0] + columns, SCROLL_NOT_SCHEDULED);
    } else if (row_step == -1) {
        for (int i = 0; i < last_row; ++i) std::copy(load_matrix[i + 1], load_matrix[i + 1] + columns, load_matrix[i]);
        std::fill(load_matrix[last_row], load_matrix[last_row] + columns, SCROLL_NOT_SCHEDULED);
    }
}

// Moves the grid one block over the picture: direction 0 right, 1 left, 2 down, 3 up. Pixels, src
// offset, statuses and positions must move together, or blocks would be drawn in the wrong place.
// The window's view stays the same: at src_x 961, direction 0 moves the content 320 pixels left
// and src_x to 641.
void C_scroll_ctrl::func_shift_reload_status(int direction)
{
    if (!pos_block_row || direction < 0 || direction > 3) return;
    ZelBlockPosition v{pos_block_row[0][0], pos_block_col[0][0], pos_sub_row[0][0], pos_sub_col[0][0]};
    {
        std::lock_guard<std::mutex> lock(mosaic_lock);
        if (mosaic_dc && mosaic_bitmap) {
            if (direction <= 1)
                pw_plot_nm_shift_horizontal(mosaic_dc, mosaic_bitmap, direction);
            else
                pw_plot_nm_shift_vertical(mosaic_dc, mosaic_bitmap, direction);
        }
    }
    static constexpr int kRowStep[4] = {0, 0, 1, -1};
    static constexpr int kColStep[4] = {1, -1, 0, 0};
    if (source.step) source.step(v, kRowStep[direction], kColStep[direction]);
    switch (direction) {
        case 0:
            src_x -= kBlock;
            break;
        case 1:
            src_x += kBlock;
            break;
        case 2:
            src_y -= kBlock;
            break;
        default:
            src_y += kBlock;
            break;
    }
    // The signs are reversed because a grid moving right makes the blocks it keeps move left
    // within the matrix.
    func_shift_load_matrix(-kRowStep[direction], -kColStep[direction]);
    func_set_patch_block_loc(v.block_row, v.block_col, v.sub_row, v.sub_col);
}

// Shifts at most one block per axis in a call, so after a long jump repeat it while it returns 1.
// After a shift the new blocks still have to be marked and loaded.
int C_scroll_ctrl::func_set_reload_status()
{
    int shifted = 0;
    if (src_x < lower_threshold.x) {
        func_shift_reload_status(1);
        shifted = 1;
    } else if (src_x > upper_threshold.x) {
        func_shift_reload_status(0);
        shifted = 1;
    }
    if (src_y < lower_threshold.y) {
        func_shift_reload_status(3);
        shifted = 1;
    } else if (src_y > upper_threshold.y) {
        func_shift_reload_status(2);
        shifted = 1;
    }
    return shifted;
}

// Expects kBlock x kBlock pixels with their bands interleaved. Returns 0 for unusable arguments
// and 2 when told to stop, in which case the mosaic is untouched.
int C_scroll_ctrl::func_plot_nm_buffer95(int row, int column, unsigned char* block_buffer)
{
    if (row < 0 || row >= rows || column < 0 || column >= columns) return 0;
    const int bands = source.bands;
    if ((bands != 1 && bands != 3) || !block_buffer || !block_bitmap || !block_bitmap->Bits()) return 0;
    const int bytes = block_bitmap->BytesPerPixel();
    uint8_t* bits = block_bitmap->Bits();
    uint8_t rgb[kBlock * 3];
    for (int y = 0; y < kBlock; ++y) {
        if (func_do_i_have_to_stop()) return 2;
        const unsigned char* src = block_buffer + static_cast<size_t>(y) * kBlock * bands;
        if (bands == 3)
            std::copy(src, src + kBlock * 3, rgb);
        else
            for (int x = 0; x < kBlock; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = src[x];
        zelwin::internal::encode_rgb_row(bytes, rgb, kBlock, false,
                                         bits + static_cast<size_t>(y) * block_bitmap->WidthBytes());
    }
    // The lock covers only the copy into the mosaic, not the conversion above, so a repaint waits
    // briefly. The block bitmap itself has no lock and relies on a single loader at a time.
    std::lock_guard<std::mutex> lock(mosaic_lock);
    if (mosaic_dc)
        zelwin::internal::blit_copy(mosaic_dc, kBlock * column, kBlock * row, kBlock, kBlock, block_dc, 0, 0);
    return 1;
}

// The buffer must hold kBlock x kBlock x source.bands bytes. Returns 1 when the cell is finished,
// 2 when stopped, otherwise the code of the failure.
int C_scroll_ctrl::func_plot_single_patch(unsigned char* block_buffer, int row, int column)
{
    if (!pos_block_row || row < 0 || row >= rows || column < 0 || column >= columns) return 0;
    const ZelBlockPosition p{pos_block_row[row][column], pos_block_col[row][column], pos_sub_row[row][column],
                             pos_sub_col[row][column]};
    if (source.exists && source.read && source.exists(p)) {
        const int rc = source.read(p, block_buffer);
        // A read can take long, so the request to stop is checked again before the result is
        // drawn.
        if (func_do_i_have_to_stop()) return 2;
        if (rc == 1) return func_plot_nm_buffer95(row, column, block_buffer);
        // A failed read shows as a missing block; its status stays, so a later pass retries.
        std::lock_guard<std::mutex> lock(mosaic_lock);
        pw_white_out_nm_buffer(mosaic_dc, mosaic_bitmap, 0, 0, row, column);
        return rc;
    }
    // A position with no block, such as one beyond the picture's edge, is finished once it is
    // white. Returning 1 gets it marked as loaded, so it is not tried again.
    std::lock_guard<std::mutex> lock(mosaic_lock);
    pw_white_out_nm_buffer(mosaic_dc, mosaic_bitmap, 0, 0, row, column);
    return 1;
}

// Handles the blocks with exactly this status, so calling it for SCROLL_VISIBLE before SCROLL_NEXT
// fills the view first. A failed block does not end the pass: the rest are still loaded and the
// first failure code is returned. 2 means the pass was stopped.
int C_scroll_ctrl::func_load_patches_by_mode(int status, unsigned char* block_buffer)
{
    if (!load_matrix) return 0;
    int first_failure = 1;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            if (func_do_i_have_to_stop()) return 2;
            if (load_matrix[i][j] != status) continue;
            const int rc = func_plot_single_patch(block_buffer, i, j);
            if (rc == 2) return 2;
            if (rc == 1)
                load_matrix[i][j] = SCROLL_LOADED;
            else if (first_failure == 1)
                first_failure = rc;
        }
    return first_failure;
}

void C_scroll_ctrl::func_refresh_block_image(CDC* target, int width, int height)
{
    if (!target || !mosaic_dc || !mosaic_bitmap) return;
    // Keeps the loader from drawing or shifting the mosaic halfway through the copy.
    std::lock_guard<std::mutex> lock(mosaic_lock);
    const bool inside = src_x >= 0 && src_y >= 0 && src_x + width <= mosaic_bitmap->Width() &&
                        src_y + height <= mosaic_bitmap->Height();
    // The thresholds allow src_x down to -10 on three columns; without the fill that strip would
    // keep what the target showed before.
    if (!inside) target->FillSolidRect(0, 0, width, height, RGB(1, 1, 1));
    zelwin::internal::blit_copy(target, 0, 0, width, height, mosaic_dc, src_x, src_y);
}

// Succeeds only from SCROLL_IDLE, so a second loader, a hold or a pending end of the loop all
// refuse it. The strong exchange matters: a weak one may fail without cause and report a free
// state as busy.
bool C_scroll_ctrl::func_begin_loading()
{
    int32_t expected = SCROLL_IDLE;
    return loading_state.compare_exchange_strong(expected, SCROLL_WORKING);
}

void C_scroll_ctrl::func_end_loading()
{
    // A pending end of the loop (3) stays for the loop to see; it leaves through func_loader_finished.
    int32_t s = loading_state.load();
    // A failed exchange puts the current state into s, so the condition is tested afresh and a
    // SCROLL_END_LOOP that arrives meanwhile is left alone.
    while ((s == SCROLL_WORKING || s == SCROLL_STOP) && !loading_state.compare_exchange_weak(s, SCROLL_IDLE)) {}
    loading_state.notify_all();
}

// Unlike func_end_loading this also clears SCROLL_END_LOOP, which releases threads waiting for the
// loop to go.
void C_scroll_ctrl::func_loader_finished()
{
    loading_state.store(SCROLL_IDLE);
    loading_state.notify_all();
}

// Asks a working loader to stop and returns once the state was seen idle. Do not call it on the
// loader's own thread, which would wait for itself. A new load may start right afterwards;
// func_hold_loading prevents that.
void C_scroll_ctrl::func_stop_loading()
{
    int32_t s = loading_state.load();
    while (s != SCROLL_IDLE) {
        if (s == SCROLL_WORKING && !loading_state.compare_exchange_weak(s, SCROLL_STOP)) continue;
        // After a successful exchange s still holds the old value; wait would find it different
        // from the stored state and return at once, turning the loop into a busy one.
        if (s == SCROLL_WORKING) s = SCROLL_STOP;
        loading_state.wait(s);  // blocks until the loader moves the state on
        s = loading_state.load();
    }
}

// Like func_stop_loading, but it ends in SCROLL_HELD, which makes func_begin_loading fail until
// func_release_loading. Holds do not nest: a second one returns at once, and a single release ends
// both.
void C_scroll_ctrl::func_hold_loading()
{
    int32_t s = loading_state.load();
    for (;;) {
        if (s == SCROLL_HELD) return;
        if (s == SCROLL_IDLE) {
            if (loading_state.compare_exchange_weak(s, SCROLL_HELD)) return;
            continue;
        }
        if (s == SCROLL_WORKING) {
            if (!loading_state.compare_exchange_weak(s, SCROLL_STOP)) continue;
            s = SCROLL_STOP;
        }
        loading_state.wait(s);
        s = loading_state.load();
    }
}

void C_scroll_ctrl::func_release_loading()
{
    int32_t held = SCROLL_HELD;
    // Changes the state only if it is SCROLL_HELD, so a request to end the loop made during the
    // hold survives.
    loading_state.compare_exchange_strong(held, SCROLL_IDLE);
    loading_state.notify_all();
}

void C_scroll_ctrl::func_stop_loop(CEvent* event)
{
    // The state is set before the event, so a loop woken from CEvent::Lock already finds the
    // request.
    loading_state.store(SCROLL_END_LOOP);
    loading_state.notify_all();
    if (event) event->SetEvent();
}

// Returns the result of opening, where 1 is success. After a failure the empty pyramid object
// stays owned, and pyramid_set at 0 keeps the other methods from using it.
int C_scroll_ctrl::func_set_compressed_pyramid(const char* path)
{
    func_release_compressed_pyramid();
    pyramid = new (std::nothrow) C_img_pyramid;
    if (!pyramid) return ZEL_NO_MEMORY;
    owns_pyramid_ = true;
    const int rc = ppt_set_compressed_pyramid(path, pyramid, nullptr, 0);
    pyramid_set = rc == 1 ? 1 : 0;
    if (pyramid_set) func_use_pyramid_source();
    return rc;
}

void C_scroll_ctrl::func_release_compressed_pyramid()
{
    if (pyramid && pyramid_set) ppt_release_compressed_pyramid(pyramid);
    if (owns_pyramid_) delete pyramid;
    pyramid = nullptr;
    owns_pyramid_ = false;
    // The callbacks point into the pyramid, so they go with it. The test has to precede the reset
    // of pyramid_set; a source that came from elsewhere is left in place.
    if (pyramid_set) source = ZelDisplayBlockSource();
    pyramid_set = 0;
}

void C_scroll_ctrl::func_use_pyramid_source()
{
    if (!pyramid || !pyramid_set) return;
    C_img_pyramid* p = pyramid;
    // The zoom code and read kind are fixed in the callbacks here. After changing zoom_code or
    // read_kind, call this again and then func_set_patch_block_loc.
    const int code = zoom_code;
    const int kind = read_kind;
    source.bands = p->level_access[0].nbands;
    source.exists = [p, code](const ZelBlockPosition& b) {
        return ppt_pyramid_good_block(code, b.block_row, b.block_col, b.sub_row, b.sub_col, p) == 1;
    };
    source.read = [p, code, kind](const ZelBlockPosition& b, unsigned char* buffer) {
        return ppt_read_zoom_cmpd_block(p, b.block_row, b.block_col, b.sub_row, b.sub_col, code, kind, buffer);
    };
    source.step = [code](ZelBlockPosition& b, int row_step, int col_step) {
        ppt_pyramid_nbr_block(code, row_step, col_step, &b.block_row, &b.block_col, &b.sub_row, &b.sub_col);
    };
    source.extent = [p, code](const ZelBlockPosition& b, Cp_dbl2* lower_left, Cp_dbl2* upper_right) {
        const Cp_int2 block(b.block_col, b.block_row), sub(b.sub_col, b.sub_row);
        ppt_pyramid_zoomed_block_img_extent(code, &block, &sub, lower_left, upper_right, p);
    };
}

int C_scroll_ctrl::func_block_size_on_index() const
{
    if (!pyramid || !pyramid_set) return 0;
    const PPT_IMAGE_Head& h = pyramid->level_heads[0];
    const int larger = std::max(h.ncols, h.nrows);
    if (larger <= 0) return 0;
    // A larger side of 1600 at pitch 1 gives 320 x 320 / 1600 x 0.5 = 32, and pitch 2 gives 64.
    // The fraction is cut off.
    return static_cast<int>(ppt_zoom_pixel_pitch(zoom_code) * kBlock * kBlock / larger * 0.5);
}

// Moves the start by one step, then checks that block and the one row_steps down and col_steps
// right of it. With code 0 on 4 x 5 blocks, start (0, 1), a column step of 1 and 2 x 2 steps reach
// (0, 2) and (2, 4), so it fits. The position is passed by value and the caller's stays as it was.
int zel_check_block_loc(Cp_blk_access* access, int code, int row_steps, int col_steps, int block_row, int block_col,
                        int sub_row, int sub_col, int row_step, int col_step)
{
    if (!access) return 0;
    ppt_nbr_block(code, row_step, col_step, &block_row, &block_col, &sub_row, &sub_col);
    if (ppt_good_block(access, block_row, block_col) != 1) return 0;
    for (int i = 0; i < row_steps; ++i) ppt_nbr_block(code, 1, 0, &block_row, &block_col, &sub_row, &sub_col);
    for (int j = 0; j < col_steps; ++j) ppt_nbr_block(code, 0, 1, &block_row, &block_col, &sub_row, &sub_col);
    return ppt_good_block(access, block_row, block_col) == 1 ? 1 : 0;
}
