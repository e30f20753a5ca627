#pragma once
// What the zel ppt actions share: opening an image, progress on the terminal line, lists of numbers,
// the library's codes in words, and windows of an image read as pixel-interleaved rows.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "zelcommon/tiled_image.h"

namespace zelppt {

inline constexpr char kProgram[] = "zel ppt";

// An image open for reading with its header and block access record.
struct Image {
    std::string path;
    FILE* stream = nullptr;
    Cp_ppt_head head;
    Cp_blk_access access;

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// "" or the reason the image cannot be read.
std::string open_image(const std::string& path, Image* image);

// The header of a new 1995 image of cols x rows pixels: whole blocks stored, no affine
// coefficients, ulmap 0,0 and dim 1,1 until the caller says otherwise. Released with the record.
struct NewImageHead {
    Cp_ppt_head head;
    bool ok;
    NewImageHead(int cols, int rows, int bands, int bits);
    ~NewImageHead() { head.release(); }
    NewImageHead(const NewImageHead&) = delete;
    NewImageHead& operator=(const NewImageHead&) = delete;
};

// The library's return codes in words.
std::string code_text(int code);

// The library's progress control on the terminal's progress line.
class LineProgress : public ZelProgress {
public:
    LineProgress(zelcli::ProgressLine& line, std::string_view stage) : line_(line) { line_.stage(stage); }
    void SetRange(int lower, int upper) override { line_.range(lower, upper); }
    void SetPos(int pos) override
    {
        line_.position(pos);
        line_.draw();
    }

private:
    zelcli::ProgressLine& line_;
};

// n numbers separated by commas ("X,Y"); false unless there are exactly n.
bool parse_numbers(std::string_view text, size_t n, double* out);

// Takes "NAME W1 ... Wn" out of args (options of several values): "" (found false when NAME is
// absent) or the reason.
std::string take_words(std::vector<std::string>* args, const std::string& name, size_t n, const std::string& shape,
                       std::vector<std::string>* words, bool* found);

// Whether a path ends in a PGM, PPM or PNM extension.
bool is_pnm_path(const std::string& path);

// Blocks of the image that its file holds whole.
int64_t blocks_held(const Image& image);

// The rows row0 ... row0 + count - 1 and columns col0 ... col0 + width - 1 of the image into out,
// pixel-interleaved, samples of the image's width in the host's byte order. Returns the blocks that
// could not be read (their pixels left at the fill value), or -1 when memory ran out.
int read_window_rows(const Image& image, int row0, int count, int col0, int width, unsigned char* out);

}  // namespace zelppt

namespace zelppt {

// The actions that live in files of their own; args are the words after the action's name.
int run_import(const std::vector<std::string>& args);
int run_export(const std::vector<std::string>& args);
// zoom, resample, pyramid, patch, stats, histogram; *known false for another action.
int run_view_action(const std::string& action, const std::vector<std::string>& args, bool* known);

// The usage text of zel ppt.
extern const char kUsage[];

}  // namespace zelppt
