// zel ppt zoom, resample, pyramid, patch, stats and histogram: zoomed and resampled views of an
// image, its pyramid, patch images, statistics and histograms.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ppt_common.h"
#include "ppt_pnm.h"
#include "zelcommon/language.h"

namespace zelppt {

namespace {

// Failures in the actions below leave through one of these two: usage_error when the command line
// itself is wrong, job_error when an image, a file, memory or a library call lets the job down.
// Both return the exit code, so an action can end with "return job_error(why)". Between steps a
// reason travels as a string, and an empty one means that nothing went wrong.
int usage_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitUsage); }
int job_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitFailure); }

// What the library says on standard output and standard error while the guard lives (pyramid steps,
// spikes, blocks read, its reasons for a failure), kept aside: standard output then holds the
// records alone, and a failure is told in one line from what it said.
class LibraryTalk {
public:
    LibraryTalk()
    {
        // Text the program has buffered so far must go out before the descriptors are switched.
        // Flushed later, it would land in the temporary file and turn up in said().
        std::fflush(stdout);
        std::fflush(stderr);
        kept_ = std::tmpfile();
        // Without a temporary file the guard does nothing: saved_out_ stays -1, so restore()
        // returns at once, said() gives "" and reason() falls back to the code in words.
        if (!kept_) return;
        // The duplicates keep the real outputs reachable while the standard descriptors point at
        // the temporary file. Switching descriptors rather than FILE objects also catches text
        // that is written past stdio.
        saved_out_ = ::dup(STDOUT_FILENO);
        saved_err_ = ::dup(STDERR_FILENO);
        ::dup2(fileno(kept_), STDOUT_FILENO);
        ::dup2(fileno(kept_), STDERR_FILENO);
    }
    ~LibraryTalk()
    {
        restore();
        if (kept_) std::fclose(kept_);
    }
    // The object owns the temporary file and the saved descriptors; a copy would close them a
    // second time.
    LibraryTalk(const LibraryTalk&) = delete;
    LibraryTalk& operator=(const LibraryTalk&) = delete;

    // Ends the guard: what was said, its lines joined by "; ", without bells.
    std::string said()
    {
        // Restoring comes before the rewind because it flushes the library's last buffered text
        // into the file.
        restore();
        std::string text, line;
        if (!kept_) return text;
        std::rewind(kept_);
        for (int c; (c = std::fgetc(kept_)) != EOF;) {
            if (c == '\a' || c == '\r') continue;
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            // Blank lines are dropped and the separator goes only between kept lines: the lines
            // "a", "" and "b" become "a; b".
            if (!line.empty()) text += (text.empty() ? "" : "; ") + line;
            line.clear();
        }
        // A last line that does not end in a newline has not been through the branch above, so it
        // is added here.
        if (!line.empty()) text += (text.empty() ? "" : "; ") + line;
        return text;
    }

private:
    void restore()
    {
        // saved_out_ doubles as the mark that the switch is in force. Both said() and the
        // destructor come here, and the second call must not close the descriptors again, as their
        // numbers may by then belong to other files.
        if (saved_out_ < 0) return;
        // The flushes have to come before the dup2 calls, or buffered library text would appear on
        // the real outputs after the switch back.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_out_, STDOUT_FILENO);
        ::dup2(saved_err_, STDERR_FILENO);
        ::close(saved_out_);
        ::close(saved_err_);
        saved_out_ = saved_err_ = -1;
    }

    FILE* kept_ = nullptr;
    int saved_out_ = -1, saved_err_ = -1;
};

// The reason of a failed library call: what it said, else its code in words.
std::string reason(LibraryTalk& talk, int code)
{
    // Asking for the text ends the guard. By the time job_error gets the message built from this
    // result, standard error is the real one again.
    std::string text = talk.said();
    return text.empty() ? code_text(code) : text;
}

// Takes "NAME V1 ... Vn" of whole numbers out of args: "" (found false when absent) or the reason.
std::string take_values(std::vector<std::string>* args, const std::string& name, size_t n, const std::string& shape,
                        long long lo, long long hi, std::vector<long long>* values, bool* found)
{
    std::vector<std::string> words;
    std::string why = take_words(args, name, n, shape, &words, found);
    // An absent option is no failure: the reason is "", found is false and values is left as it
    // was. Callers must look at found before they index values.
    if (!why.empty() || !*found) return why;
    values->clear();
    for (const std::string& word : words) {
        long long v = 0;
        // One range serves all n numbers, so a limit that holds for only some of them is left to
        // the caller. In resample, --window may be negative for COL and ROW, and W and H are
        // checked afterwards.
        if (!zelcli::parse_integer(word, lo, hi, &v))
            return zelcli::bad_value(
                name, word, shape + ": whole numbers from " + std::to_string(lo) + " to " + std::to_string(hi));
        values->push_back(v);
    }
    return "";
}

bool ends_with(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    // The length test must come first: with s shorter than tail, s.size() - n would wrap round to
    // a huge position and compare would throw.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int zoom_factor(int code)
{
    // The last digit is the power of two: 12 gives 1 << 2 = 4 and 23 gives 1 << 3 = 8. Other
    // codes, 0 included, give 1. The factor does not say which way it applies; enlarging() and
    // reducing() do.
    return code >= 11 && code <= 13 ? 1 << (code - 10) : code >= 21 && code <= 23 ? 1 << (code - 20) : 1;
}
bool enlarging(int code) { return code >= 11 && code <= 13; }
bool reducing(int code) { return code >= 21 && code <= 23; }

// ---- zoom ----

int run_zoom(std::vector<std::string> args)
{
    std::vector<long long> block, sub;
    bool has_block = false, has_sub = false;
    // The options with several numbers are taken out first and parse_arguments gets what is left.
    // Each check runs only while why is empty, so the first mistake found is the one reported. The
    // bound 7 for --sub is k - 1 at the largest factor, 8.
    std::string why = take_values(&args, "--block", 2, "R C", 0, PPT_MAX_SIDE, &block, &has_block);
    if (why.empty()) why = take_values(&args, "--sub", 2, "SR SC", 0, 7, &sub, &has_sub);
    long long code = -1;
    std::string kind_name = "bilinear";
    bool pyramid = false;
    const std::vector<zelcli::Option> options = {
        zelcli::integer("--code", "0|11|12|13|21|22|23", 0, 23, &code, "the zoom code"),
        zelcli::text("--kind", "bilinear|idw|replicate", &kind_name, "how enlarged views interpolate"),
        zelcli::flag("--pyramid", &pyramid, "read reduced views from the image's pyramid (made when missing)"),
    };
    zelcli::Arguments a;
    if (why.empty()) why = zelcli::parse_arguments(args, options, "zoom", &a);
    if (why.empty() && a.positional.size() != 2) why = "zoom needs IMAGE.pp2 and OUT.pnm";
    if (why.empty() && !a.has("--code")) why = "zoom needs --code C";
    // The option's own range, 0 to 23, lets numbers such as 5 or 14 through; they are caught here.
    if (why.empty() && code != 0 && !enlarging(static_cast<int>(code)) && !reducing(static_cast<int>(code)))
        why =
            zelcli::bad_value("--code", std::to_string(code), "0, 11, 12, 13 (enlarge 2, 4, 8) or 21, 22, 23 (reduce)");
    int kind = PPT_KIND_BILINEAR;
    if (kind_name == "idw")
        kind = PPT_KIND_INVERSE_SQUARE;
    else if (kind_name == "replicate")
        kind = 0;
    else if (why.empty() && kind_name != "bilinear")
        why = zelcli::bad_value("--kind", kind_name, "bilinear, idw or replicate");
    if (why.empty() && has_sub && !has_block) why = "--sub needs --block";
    if (!why.empty()) return usage_error(why);
    const int c = static_cast<int>(code), k = zoom_factor(c);
    // This needs a valid code, so it waits until why is settled. At code 11 k is 2: --sub 1 1
    // passes and 2 0 does not. At code 0 or when reducing, --sub is refused whatever its numbers.
    if (has_sub && (!enlarging(c) || sub[0] >= k || sub[1] >= k))
        return usage_error("--sub " + std::to_string(sub[0]) + " " + std::to_string(sub[1]) +
                           " is no sub-block at code " + std::to_string(c) + " (0 ... k - 1 when enlarging by k)");

    Image image;
    why = open_image(a.positional[0], &image);
    if (!why.empty()) return job_error(why);
    const Cp_blk_access& access = image.access;
    if (access.version != PPT_IMAGE_1995)
        return job_error(image.path + " is no 1995 image (.pp2): zoomed reads need one");
    std::unique_ptr<C_img_pyramid> levels;
    if (pyramid) {
        levels = std::make_unique<C_img_pyramid>();
        // The guard lives only inside this block, so the real outputs are back before the progress
        // line is drawn.
        LibraryTalk talk;
        const int rc = levels->set_compressed(image.path.c_str(), nullptr, 0);
        if (rc != ZEL_OK) return job_error("cannot set up the pyramid of " + image.path + ": " + reason(talk, rc));
    }
    const int nb = access.nbands;
    // Starting with a size_t makes the whole product a size_t rather than an int.
    const size_t display_bytes = size_t{PPT_DISPLAY_BLOCK} * PPT_DISPLAY_BLOCK * nb;
    std::vector<unsigned char> display(display_bytes);
    // Display block (row d, column e) of the whole picture, in the reader's terms.
    auto read_display = [&](int br, int bc, int sr, int sc) {
        int unreadable = 0;
        if (pyramid) return ppt_read_zoom_cmpd_block(levels.get(), br, bc, sr, sc, c, kind, display.data());
        const int rc = ppt_read_zoom_block(image.stream, &access, br, bc, sr, sc, c, kind, display.data(), &unreadable);
        // The direct reader can return ZEL_OK and still report unreadable data through its last
        // argument. Turning that into ZEL_READ_FAILED lets the callers test one code.
        return rc == ZEL_OK && unreadable ? ZEL_READ_FAILED : rc;
    };
    PnmWriter out;
    const std::string& out_path = a.positional[1];
    if (has_block) {
        // The numbers of --block go to the reader as given. At code 21 without --pyramid, --block
        // 2 0 is therefore the view that the whole-picture loop below reads for d = 1, e = 0. The
        // output is a full display block, not cut at the picture's edge.
        const int br = static_cast<int>(block[0]), bc = static_cast<int>(block[1]);
        const int sr = has_sub ? static_cast<int>(sub[0]) : 0, sc = has_sub ? static_cast<int>(sub[1]) : 0;
        const int rc = read_display(br, bc, sr, sc);
        if (rc != ZEL_OK)
            return job_error("cannot read display block " + std::to_string(br) + " " + std::to_string(bc) + " of " +
                             image.path + " at code " + std::to_string(c) + ": " + code_text(rc));
        why = out.create(out_path, PPT_DISPLAY_BLOCK, PPT_DISPLAY_BLOCK, nb, 255);
        if (why.empty()) why = out.write_rows(display.data(), PPT_DISPLAY_BLOCK);
        if (why.empty()) why = out.commit();
        if (!why.empty()) return job_error(why);
        return zelcli::kExitOk;
    }
    // The whole picture: original x k enlarged, floor(original / k) reduced.
    const int64_t out_w = enlarging(c)  ? int64_t{access.original_ncols} * k
                          : reducing(c) ? access.original_ncols / k
                                        : access.original_ncols;
    // The sides are widened to 64 bits before they are multiplied. A 1000 x 700 picture becomes
    // 8000 x 5600 at code 13 and 125 x 87 at code 23, where the last 700 - 87 * 8 = 4 rows are
    // dropped.
    const int64_t out_h = enlarging(c)  ? int64_t{access.original_nrows} * k
                          : reducing(c) ? access.original_nrows / k
                                        : access.original_nrows;
    // A side shorter than k leaves nothing: 5 pixels at code 23 give 5 / 8 = 0.
    if (out_w < 1 || out_h < 1)
        return job_error(image.path + " is " + std::to_string(access.original_ncols) + " x " +
                         std::to_string(access.original_nrows) + " pixels: nothing is left at 1/" + std::to_string(k));
    // Both counts round up, so a display block that the picture fills only in part is still read.
    const int64_t across = (out_w + PPT_DISPLAY_BLOCK - 1) / PPT_DISPLAY_BLOCK;
    const int64_t down = (out_h + PPT_DISPLAY_BLOCK - 1) / PPT_DISPLAY_BLOCK;
    std::vector<unsigned char> band;
    try {
        // The buffer holds one row of display blocks at the full output width and is used again
        // for each d, so memory grows with the width of the output and not with its height.
        band.resize(static_cast<size_t>(out_w) * PPT_DISPLAY_BLOCK * nb);
    } catch (const std::bad_alloc&) {
        return job_error("out of memory");
    }
    why = out.create(out_path, out_w, out_h, nb, 255);
    if (!why.empty()) return job_error(why);
    zelcli::ProgressLine line;
    line.stage("zoom");
    line.range(0, static_cast<int>(down));
    for (int64_t d = 0; d < down; ++d) {
        for (int64_t e = 0; e < across; ++e) {
            // Enlarging: display block d is sub-block d mod k of block row d / k; reducing by k (read
            // directly) it starts at block row d k; from a level, at its block row d.
            int br = static_cast<int>(d), bc = static_cast<int>(e), sr = 0, sc = 0;
            // At code 12 (k = 4) display row 6 is sub-block 2 of block row 1. At code 22 display
            // row 2 starts at block row 8 when read directly, and is block row 2 of the pyramid's
            // level.
            if (enlarging(c))
                br = static_cast<int>(d / k), bc = static_cast<int>(e / k), sr = static_cast<int>(d % k),
                sc = static_cast<int>(e % k);
            else if (reducing(c) && !pyramid)
                br = static_cast<int>(d * k), bc = static_cast<int>(e * k);
            const int rc = read_display(br, bc, sr, sc);
            if (rc != ZEL_OK)
                return job_error("cannot read display block " + std::to_string(d) + " " + std::to_string(e) + " of " +
                                 image.path + ": " + code_text(rc));
            // The last block of a row may reach past the picture, so only w pixels of each line
            // are copied; more would run into the next line of band. Lines are out_w pixels apart
            // in band but PPT_DISPLAY_BLOCK apart in display.
            const int64_t x0 = e * PPT_DISPLAY_BLOCK, w = std::min<int64_t>(PPT_DISPLAY_BLOCK, out_w - x0);
            for (int y = 0; y < PPT_DISPLAY_BLOCK; ++y)
                std::memcpy(band.data() + (static_cast<size_t>(y) * out_w + x0) * nb,
                            display.data() + static_cast<size_t>(y) * PPT_DISPLAY_BLOCK * nb,
                            static_cast<size_t>(w) * nb);
        }
        // The last band may hold fewer picture rows than a display block. Writing only those keeps
        // the total at the out_h rows announced to create().
        why = out.write_rows(band.data(), std::min<int64_t>(PPT_DISPLAY_BLOCK, out_h - d * PPT_DISPLAY_BLOCK));
        if (!why.empty()) return job_error(why);
        line.position(static_cast<int>(d + 1));
        line.draw();
    }
    line.clear();
    // The commit comes only after all bands are written; the error returns above leave without it.
    why = out.commit();
    if (!why.empty()) return job_error(why);
    return zelcli::kExitOk;
}

// ---- resample ----

int run_resample(std::vector<std::string> args)
{
    std::vector<long long> window, size;
    bool has_window = false, has_size = false;
    std::string why =
        take_values(&args, "--window", 4, "COL ROW W H", -PPT_MAX_SIDE, PPT_MAX_SIDE, &window, &has_window);
    if (why.empty()) why = take_values(&args, "--size", 2, "OW OH", 1, 1 << 15, &size, &has_size);
    zelcli::Arguments a;
    if (why.empty()) why = zelcli::parse_arguments(args, {}, "resample", &a);
    // After this check window holds four numbers and size two, which the indexing below relies on.
    if (why.empty() && (a.positional.size() != 2 || !has_window || !has_size))
        why = "resample needs IMAGE.pp2 OUT.pnm --window COL ROW W H --size OW OH";
    if (!why.empty()) return usage_error(why);
    const int w = static_cast<int>(window[2]), h = static_cast<int>(window[3]);
    const int ow = static_cast<int>(size[0]), oh = static_cast<int>(size[1]);
    if (w < 1 || h < 1) return usage_error("--window needs W and H of at least 1");
    Image image;
    why = open_image(a.positional[0], &image);
    if (!why.empty()) return job_error(why);
    const int nb = image.access.nbands;
    std::vector<unsigned char> buffer;
    try {
        // With both sides at their limit of 32768 and three bands this is 3 GiB, past the range of
        // a 32-bit int, hence the size_t.
        buffer.resize(static_cast<size_t>(ow) * oh * nb);
    } catch (const std::bad_alloc&) {
        return job_error("out of memory");
    }
    LibraryTalk talk;
    const int rc = ppt95_display_block(image.path.c_str(), buffer.data(), static_cast<int>(window[0]),
                                       static_cast<int>(window[1]), w, h, ow, oh, 0);
    // The guard is ended before rc is looked at, because the messages below must reach the real
    // standard error.
    const std::string said = talk.said();
    // This call answers 0 when the two shapes differ and 2 when the window starts outside the
    // picture. Both are tested before the general case, which would give only the library's words
    // or the code's.
    if (rc == 0)
        return job_error("--size " + std::to_string(ow) + " " + std::to_string(oh) + " is not of the window's shape (" +
                         std::to_string(w) + " x " + std::to_string(h) + "): the two must be similar");
    if (rc == 2) return job_error("the window starts outside the picture of " + image.path);
    if (rc != ZEL_OK) return job_error("cannot resample " + image.path + ": " + (said.empty() ? code_text(rc) : said));
    PnmWriter out;
    why = out.create(a.positional[1], ow, oh, nb, 255);
    if (why.empty()) why = out.write_rows(buffer.data(), oh);
    if (why.empty()) why = out.commit();
    return why.empty() ? zelcli::kExitOk : job_error(why);
}

// ---- pyramid ----

int run_pyramid(const std::vector<std::string>& args)
{
    bool rebuild = false;
    zelcli::Arguments a;
    std::string why =
        zelcli::parse_arguments(args, {zelcli::flag("--rebuild", &rebuild, "make the levels anew")}, "pyramid", &a);
    if (why.empty() && a.positional.size() != 1) why = "pyramid needs IMAGE.pp2";
    if (!why.empty()) return usage_error(why);
    C_img_pyramid p;
    LibraryTalk talk;
    const int rc = p.set_compressed(a.positional[0].c_str(), nullptr, rebuild ? 1 : 0);
    if (rc != ZEL_OK) return job_error("cannot set up the pyramid of " + a.positional[0] + ": " + reason(talk, rc));
    // On success the guard must be ended by hand: it would otherwise live to the end of the
    // function and swallow the records printed below. The text itself is not needed.
    talk.said();
    // Level 0 is the picture at 1/1 and level 3 the one at 1/8. A record gives the scale, the
    // path, the picture's columns and rows, the stored columns and rows, then the ulmap and dim
    // pairs.
    for (int l = 0; l < 4; ++l) {
        const PPT_IMAGE_Head& h = p.level_heads[l];
        std::printf("1/%d %s %d %d %d %d %.9g %.9g %.9g %.9g\n", 1 << l, p.level_paths[l], h.original_ncols,
                    h.original_nrows, h.ncols, h.nrows, h.ulmap_x, h.ulmap_y, h.dim_x, h.dim_y);
    }
    return zelcli::kExitOk;
}

// ---- patch ----

struct PatchRead {
    PPT_PATCH_Head head{};
    // read_patch sizes this to nrows * ncols * nbands of head, so the two members belong together.
    std::vector<unsigned char> pixels;  // interleaved
};

std::string read_patch(const std::string& path, PatchRead* p)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return "cannot open " + zelcli::quoted(path) + ": " + std::strerror(errno);
    // The head is read first, as its sizes decide how large the pixel buffer must be. The file
    // closes itself on each way out through the pointer's deleter.
    int rc = PptReadPatchHead(f.get(), &p->head);
    if (rc != ZEL_OK) return zelcli::quoted(path) + " is no patch image: " + code_text(rc);
    try {
        p->pixels.resize(static_cast<size_t>(p->head.nrows) * p->head.ncols * p->head.nbands);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    rc = ppt_read_patch_buff(f.get(), p->pixels.data(), p->pixels.size(), &p->head);
    if (rc != ZEL_OK) return "cannot read " + zelcli::quoted(path) + ": " + code_text(rc);
    return "";
}

int run_patch(std::vector<std::string> args)
{
    if (args.empty()) return usage_error("patch needs cut, export or info");
    const std::string what = args[0];
    args.erase(args.begin());
    std::vector<long long> window;
    bool has_window = false;
    std::string why;
    // Only cut takes --window. For the other actions the words stay in args and go to
    // parse_arguments, which is given no options here.
    if (what == "cut") why = take_values(&args, "--window", 4, "COL ROW W H", 0, PPT_MAX_SIDE, &window, &has_window);
    zelcli::Arguments a;
    if (why.empty()) why = zelcli::parse_arguments(args, {}, "patch " + what, &a);
    if (!why.empty()) return usage_error(why);
    if (what == "cut") {
        if (a.positional.size() != 2 || !has_window)
            return usage_error("patch cut needs IMAGE.pp2 OUT.pat --window COL ROW W H");
        // COL and ROW may be 0, so the shared range lets 0 through for W and H too; an empty
        // window is caught here.
        if (window[2] < 1 || window[3] < 1) return usage_error("--window needs W and H of at least 1");
        Image image;
        why = open_image(a.positional[0], &image);
        if (!why.empty()) return job_error(why);
        const Cp_blk_access& ac = image.access;
        // This can be checked only once the image is open, yet it counts as a usage error, as the
        // numbers given are at fault. In a picture of 641 columns, COL 600 with W 100 ends at 700
        // and is refused.
        if (window[0] + window[2] > ac.original_ncols || window[1] + window[3] > ac.original_nrows)
            return usage_error("the window reaches past the " + std::to_string(ac.original_ncols) + " x " +
                               std::to_string(ac.original_nrows) + " picture");
        LibraryTalk talk;
        const int rc =
            ppt_clip_make_patch(a.positional[1].c_str(), image.path.c_str(), static_cast<int>(window[0]),
                                static_cast<int>(window[1]), static_cast<int>(window[2]), static_cast<int>(window[3]));
        if (rc != ZEL_OK)
            return job_error("cannot cut " + a.positional[1] + " out of " + image.path + ": " + reason(talk, rc));
        // The guard's destructor puts the outputs back, and whatever the library said on the way
        // to success is dropped.
        return zelcli::kExitOk;
    }
    if (what == "export" || what == "info") {
        const size_t want = what == "export" ? 2 : 1;
        if (a.positional.size() != want)
            return usage_error(what == "export" ? "patch export needs IN.pat OUT.pnm" : "patch info needs IN.pat");
        // info reads the pixels as well as the head, so a patch whose pixels cannot be read gives
        // a reason and no record.
        PatchRead p;
        why = read_patch(a.positional[0], &p);
        if (!why.empty()) return job_error(why);
        const PPT_PATCH_Head& h = p.head;
        if (what == "info") {
            std::printf("columns %d\nrows %d\nbands %d\nulmap %.9g %.9g\ndim %.9g %.9g\ndata_offset %d\n", h.ncols,
                        h.nrows, h.nbands, h.ulmap_x, h.ulmap_y, h.dim_x, h.dim_y, h.data_offset);
            return zelcli::kExitOk;
        }
        PnmWriter out;
        why = out.create(a.positional[1], h.ncols, h.nrows, h.nbands, 255);
        if (why.empty()) why = out.write_rows(p.pixels.data(), h.nrows);
        if (why.empty()) why = out.commit();
        return why.empty() ? zelcli::kExitOk : job_error(why);
    }
    return usage_error("unknown patch action " + zelcli::quoted(what) + " (cut, export or info)");
}

// ---- stats ----

int run_stats(const std::vector<std::string>& args)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {}, "stats", &a);
    if (why.empty() && a.positional.size() != 1) why = "stats needs IMAGE.pp2 or IN.pat";
    if (!why.empty()) return usage_error(why);
    const std::string& path = a.positional[0];
    // The ending of the name alone decides, and case counts. A patch is held in memory whole,
    // while an image passes through in block rows.
    if (ends_with(path, ".pat")) {
        PatchRead p;
        why = read_patch(path, &p);
        if (!why.empty()) return job_error(why);
        // No LibraryTalk here: what the library prints on standard output is the result the user
        // asked for.
        ppt_block_img_stat(path.c_str(), p.pixels.data(), p.head.nbands, p.head.nrows, p.head.ncols);
        return zelcli::kExitOk;
    }
    Image image;
    why = open_image(path, &image);
    if (!why.empty()) return job_error(why);
    const Cp_blk_access& ac = image.access;
    // The picture a block row at a time.
    Cp_img_stat stat(ac.nbands);
    std::vector<unsigned char> rows;
    try {
        rows.resize(static_cast<size_t>(ac.original_ncols) * ac.block_height * ac.nbands);
    } catch (const std::bad_alloc&) {
        return job_error("out of memory");
    }
    std::vector<unsigned char*> band_rows(static_cast<size_t>(ac.block_height) * 3);
    for (int row0 = 0; row0 < ac.original_nrows; row0 += ac.block_height) {
        // With blocks of 320 rows and a picture of 700 rows the counts are 320, 320 and 60.
        const int count = std::min(ac.block_height, ac.original_nrows - row0);
        // Interleaved rows through the clip reader's planes: one plane a band, then interleaved here.
        std::vector<unsigned char> planes(static_cast<size_t>(ac.original_ncols) * count * ac.nbands);
        // The line pointers are packed by count, not by block_height, to agree with the offsets
        // count and 2 * count passed to the reader. In a last strip of 60 rows band 1 starts at
        // entry 60.
        for (int b = 0; b < ac.nbands; ++b)
            for (int r = 0; r < count; ++r)
                band_rows[static_cast<size_t>(b) * count + r] =
                    planes.data() + (static_cast<size_t>(b) * count + r) * ac.original_ncols;
        int unreadable = 0;
        const int rc =
            ppt_read_clip_buffer(image.stream, &ac, row0, 0, count, ac.original_ncols, band_rows.data(),
                                 ac.nbands == 3 ? band_rows.data() + count : nullptr,
                                 ac.nbands == 3 ? band_rows.data() + 2 * count : nullptr, 0, nullptr, &unreadable);
        if (rc != ZEL_OK || unreadable)
            return job_error("cannot read rows " + std::to_string(row0) + " ... of " + path + ": " +
                             code_text(rc != ZEL_OK ? rc : ZEL_READ_FAILED));
        const size_t n = static_cast<size_t>(ac.original_ncols) * count;
        // Plane b starts at b * n. With three bands, pixel 5 of band 2 moves from planes[2 * n +
        // 5] to rows[5 * 3 + 2], which is rows[17].
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < ac.nbands; ++b) rows[i * ac.nbands + b] = planes[static_cast<size_t>(b) * n + i];
        // stat gathers over the calls, so the print after the loop covers the whole picture.
        stat.add(rows.data(), static_cast<int64_t>(n));
    }
    stat.print(path.c_str(), ac.original_nrows, ac.original_ncols);
    return zelcli::kExitOk;
}

// ---- histogram ----

int run_histogram(const std::vector<std::string>& args)
{
    long long step = 1;
    std::string match, out_path;
    const std::vector<zelcli::Option> options = {
        zelcli::integer("--step", "S", 1, PPT_MAX_SIDE, &step, "count every S-th pixel of every S-th row"),
        zelcli::text("--match", "TARGET.pp2", &match, "the table mapping IMAGE's levels onto TARGET's"),
        zelcli::text("-o", "FILE", &out_path, "write to FILE instead of standard output"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "histogram", &a);
    if (why.empty() && a.positional.size() != 1) why = "histogram needs IMAGE.pp2";
    if (!why.empty()) return usage_error(why);
    // One histogram a band of an image.
    auto histograms = [&](const std::string& path, std::vector<std::vector<double>>* h, std::string* reason) {
        Image image;
        *reason = open_image(path, &image);
        if (!reason->empty()) return false;
        // There are 256 bins a band, all starting at 0. The second and third are handed to the
        // library only when the image has three bands.
        h->assign(static_cast<size_t>(image.access.nbands), std::vector<double>(256, 0.0));
        LibraryTalk talk;
        const int rc =
            ppt_image_histgram_f(path.c_str(), static_cast<int>(step), (*h)[0].data(),
                                 h->size() == 3 ? (*h)[1].data() : nullptr, h->size() == 3 ? (*h)[2].data() : nullptr);
        // The parameter called reason hides the function of that name, hence the qualified call.
        if (rc != ZEL_OK) *reason = "cannot count " + path + ": " + zelppt::reason(talk, rc);
        return rc == ZEL_OK;
    };
    std::vector<std::vector<double>> source, target;
    if (!histograms(a.positional[0], &source, &why)) return job_error(why);
    if (!match.empty()) {
        if (!histograms(match, &target, &why)) return job_error(why);
        // Bands are paired by index: the loop over target below uses the same b for source and
        // tables, so the counts must agree.
        if (target.size() != source.size())
            return job_error(match + " has " + std::to_string(target.size()) + " band(s), " + a.positional[0] + " " +
                             std::to_string(source.size()));
    }
    FILE* out = stdout;
    std::unique_ptr<zelsupport::ReplacingFile> file;
    if (!out_path.empty()) {
        // The output is opened only after all counting is done, so an image that cannot be read
        // leaves FILE untouched.
        file = std::make_unique<zelsupport::ReplacingFile>(out_path.c_str());
        if (!(out = file->stream()))
            return job_error("cannot create " + zelcli::quoted(out_path) + ": " + std::strerror(errno));
    }
    std::vector<std::vector<int>> tables(source.size(), std::vector<int>(256));
    // Without --match target is empty, this loop does nothing and the tables are not printed.
    for (size_t b = 0; b < target.size(); ++b) ht_get_trans_tbl(source[b].data(), target[b].data(), tables[b].data());
    for (int v = 0; v < 256; ++v) {
        std::fprintf(out, "%d", v);
        for (size_t b = 0; b < source.size(); ++b) {
            // Seventeen significant digits are enough to read the same double back.
            if (match.empty())
                std::fprintf(out, " %.17g", source[b][static_cast<size_t>(v)]);
            else
                std::fprintf(out, " %d", tables[b][static_cast<size_t>(v)]);
        }
        std::fputc('\n', out);
    }
    if (file && !file->commit()) return job_error("cannot write " + out_path + ": " + std::strerror(errno));
    return zelcli::kExitOk;
}

}  // namespace

// An unknown action and a wrong command line both return kExitUsage; known is what tells the
// caller the two apart.
int run_view_action(const std::string& action, const std::vector<std::string>& args, bool* known)
{
    *known = true;
    if (action == "zoom") return run_zoom(args);
    if (action == "resample") return run_resample(args);
    if (action == "pyramid") return run_pyramid(args);
    if (action == "patch") return run_patch(args);
    if (action == "stats") return run_stats(args);
    if (action == "histogram") return run_histogram(args);
    *known = false;
    return zelcli::kExitUsage;
}

}  // namespace zelppt
