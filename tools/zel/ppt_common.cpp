/*
 * Opens tiled images, prepares headers for new ones and copies pixel windows out of their blocks,
 * with small helpers for command-line words and error texts. open_image fills an Image step by
 * step: the stream, the header read from it, then the block layout computed from the header.
 * blocks_held and read_window_rows need all three, so they may be called only after it has
 * returned an empty text. Failures travel as texts or codes for the caller to print; nothing here
 * prints.
 */
#include "ppt_common.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "zelcommon/language.h"

namespace zelppt {

// Also cleans up after an open_image that stopped halfway: the stream is null if the file did not
// open, and the header is released in either case.
Image::~Image()
{
    if (stream) std::fclose(stream);
    head.release();
}

std::string open_image(const std::string& path, Image* image)
{
    image->path = path;
    image->stream = std::fopen(path.c_str(), "rb");
    if (!image->stream) return "cannot open " + zelcli::quoted(path) + ": " + std::strerror(errno);
    int rc = image->head.read(image->stream);
    if (rc != ZEL_OK) return zelcli::quoted(path) + " is no tiled image we can read: " + code_text(rc);
    // An index file has a header that reads like an image's and differs in its version, so it is
    // turned away here, before a block layout is computed.
    if (image->head.version == PPT_INDEX_1994 || image->head.version == PPT_INDEX_1995)
        return zelcli::quoted(path) + " is an index file, not an image";
    rc = image->access.set(&image->head);
    if (rc != ZEL_OK) return zelcli::quoted(path) + ": " + code_text(rc);
    return "";
}

// ok is set by a call on head, so head must be declared before ok in the class. When the
// allocation fails the fields stay untouched, and callers have to test ok before using head.
NewImageHead::NewImageHead(int cols, int rows, int bands, int bits) : ok(head.alloc(0) == ZEL_OK)
{
    if (!ok) return;
    head.version = PPT_IMAGE_1995;
    head.nbands = bands;
    head.nbits = bits;
    head.original_ncols = cols;
    head.original_nrows = rows;
    // Stored sizes are rounded up to whole blocks: with blocks of 320, 1000 columns become (1000 +
    // 319) / 320 * 320 = 1280, while 960 stay 960.
    head.ncols = (cols + PPT_BLOCK_SIZE_1995 - 1) / PPT_BLOCK_SIZE_1995 * PPT_BLOCK_SIZE_1995;
    head.nrows = (rows + PPT_BLOCK_SIZE_1995 - 1) / PPT_BLOCK_SIZE_1995 * PPT_BLOCK_SIZE_1995;
    head.dim_x = head.dim_y = 1;
    for (int k = 0; k < 6; ++k) head.affin[k / 3][k % 3] = ZEL_UNSET;
}

// Gives phrases that fit after a file name and a colon. 0 is a failure here, so results are
// compared with ZEL_OK and not tested for zero.
std::string code_text(int code)
{
    switch (code) {
        case 0:
            return "it is not a tiled image of a kind read here";
        case 3:
            return "unknown generation";
        case ZEL_READ_FAILED:
            return "a read failed (the file may be cut short)";
        case ZEL_WRITE_FAILED:
            return "a write failed";
        case ZEL_CANNOT_OPEN:
            return "it cannot be opened";
        case ZEL_CANNOT_CREATE:
            return "it cannot be created, or there is no room for it";
        case ZEL_WRONG_FILE:
            return "it is the wrong kind of file";
        case ZEL_UNKNOWN_TAG:
            return "its header holds an unknown record";
        case ZEL_MALFORMED:
            return "its header describes no image that can exist";
        case ZEL_NO_MEMORY:
            return "out of memory";
        case PPT_HEAD_OPEN_FAILED:
            return "its header cannot be opened";
        case PPT_HEAD_UNREADABLE:
            return "its header cannot be read";
        default:
            return "code " + std::to_string(code);
    }
}

bool parse_numbers(std::string_view text, size_t n, double* out)
{
    size_t found = 0;
    while (true) {
        size_t comma = text.find(',');
        // The count is tested first, so a surplus number is refused before it could be stored past
        // the end of out: "1,2,3" with n = 2 fails on its third piece. Numbers before a bad one
        // have been stored by then.
        if (found == n || !zelcli::parse_number(text.substr(0, comma), &out[found])) return false;
        ++found;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return found == n;
}

int64_t blocks_held(const Image& image)
{
    struct stat st;
    if (::fstat(fileno(image.stream), &st) != 0) return 0;
    const Cp_blk_access& a = image.access;
    const int64_t blocks = int64_t{a.block_rows} * a.block_cols;
    // Only whole blocks count: 250000 bytes after index_loc with blocks of 102400 bytes make 2. A
    // file shorter than its header gives a negative number, which the clamp turns into 0, and
    // extra bytes at the end do not raise the count above the grid.
    const int64_t whole = (st.st_size - image.head.index_loc) / a.stored_block_bytes;
    return std::clamp<int64_t>(whole, 0, blocks);
}

namespace {

// Visits each block the window touches and copies the overlap row by row. With blocks 320 wide,
// columns 300 to 399 take 20 pixels from the first block and 80 from the second. An unreadable
// block is counted and the rest still copied; -1 means no memory for the block buffer. count and
// width must be at least 1.
template <typename T>
int copy_window_rows(const Image& image, int row0, int count, int col0, int width, T* out)
{
    const Cp_blk_access& a = image.access;
    std::vector<T> block;
    try {
        block.resize(a.block_bytes);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int nb = a.nbands, bw = a.block_width, bh = a.block_height;
    int failed = 0;
    for (int br = row0 / bh; br <= (row0 + count - 1) / bh; ++br)
        for (int bc = col0 / bw; bc <= (col0 + width - 1) / bw; ++bc) {
            if (ppt_read_block(image.stream, &a, br, bc, block.data(), 0) != ZEL_OK) ++failed;
            const int r_a = std::max(row0, br * bh), r_b = std::min(row0 + count, (br + 1) * bh);
            const int c_a = std::max(col0, bc * bw), c_b = std::min(col0 + width, (bc + 1) * bw);
            for (int r = r_a; r < r_b; ++r)
                std::copy_n(block.data() + (static_cast<size_t>(r - br * bh) * bw + (c_a - bc * bw)) * nb,
                            static_cast<size_t>(c_b - c_a) * nb,
                            out + (static_cast<size_t>(r - row0) * width + (c_a - col0)) * nb);
        }
    return failed;
}

}  // namespace

// out is given in bytes but must be aligned for uint16_t when samples have two bytes, and hold
// count x width x bands samples.
int read_window_rows(const Image& image, int row0, int count, int col0, int width, unsigned char* out)
{
    if (image.access.sample_bytes == 2)
        return copy_window_rows(image, row0, count, col0, width, reinterpret_cast<uint16_t*>(out));
    return copy_window_rows(image, row0, count, col0, width, out);
}

// Takes an option with n separate words out of args and leaves the rest for other parsing. An
// absent option is no error: the text is empty and found stays false. Only the first occurrence is
// taken.
std::string take_words(std::vector<std::string>* args, const std::string& name, size_t n, const std::string& shape,
                       std::vector<std::string>* words, bool* found)
{
    *found = false;
    auto it = std::find(args->begin(), args->end(), name);
    if (it == args->end()) return "";
    const auto at = it - args->begin();
    if (args->size() < static_cast<size_t>(at) + 1 + n) return "option " + name + " needs " + shape;
    words->assign(args->begin() + at + 1, args->begin() + at + 1 + static_cast<std::ptrdiff_t>(n));
    args->erase(args->begin() + at, args->begin() + at + 1 + static_cast<std::ptrdiff_t>(n));
    *found = true;
    return "";
}

bool is_pnm_path(const std::string& path)
{
    // Without this test the subtraction below would wrap around and substr would throw.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pgm" || tail == ".ppm" || tail == ".pnm";
}

}  // namespace zelppt
