// 8-bit PGM pictures and ESRI ASCII grids for zel match.
#include "match_inputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ppt_pnm.h"
#include "zelcli/numbers.h"
#include "zelcommon/value_types.h"

namespace zelmatch_cli {

namespace {

// The largest picture side and grid side we take: far beyond any stereo image, and small enough
// that width * height never overflows.
constexpr long long kMaxSide = 1 << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next blank-separated word of a text.
std::string_view word(std::string_view text, size_t* at)
{
    // Leading blanks are skipped first, so an empty result means only blanks were left. *at ends
    // just past the word, which lets repeated calls walk the text.
    size_t i = *at;
    while (i < text.size() && is_blank(text[i])) ++i;
    const size_t b = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    *at = i;
    return text.substr(b, i - b);
}

// Only a is lowered, so b has to be given in lower case: "NCOLS" matches "ncols", but nothing
// matches "NCOLS" as b.
bool same_key(std::string_view a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

std::string parse_pgm(std::string_view bytes, GrayImage* out)
{
    zelppt::PnmHeader h;
    std::string why = zelppt::parse_pnm_header(bytes, &h);
    if (!why.empty()) return why;
    if (h.channels != 1) return "a colour picture (P6); 8-bit grey (P5) only";
    if (h.maxval > 255) return "a 16-bit PGM picture (8-bit only)";
    if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide)
        return "a PGM size beyond 1 ... " + std::to_string(kMaxSide);
    const uint64_t n = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
    const uint64_t at = static_cast<uint64_t>(h.offset);
    // Subtracting the offset, once it is known to lie inside the bytes, avoids a sum that could
    // wrap. Bytes after the last pixel are accepted and ignored.
    if (at > bytes.size() || bytes.size() - at < n)
        return "a PGM picture short of its pixels (" +
               std::to_string(bytes.size() - std::min<uint64_t>(at, bytes.size())) + " of " + std::to_string(n) +
               " bytes)";
    // out is written only after every check has passed, so a refusal leaves the caller's image as
    // it was.
    out->width = static_cast<int>(h.width);
    out->height = static_cast<int>(h.height);
    out->pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    return "";
}

namespace {

TiffReader& tiff_reader()
{
    // The one slot that registering and looking up share. It is null before any registration, even
    // one made during static initialisation.
    static TiffReader reader = nullptr;
    return reader;
}

}  // namespace

bool register_tiff_reader(TiffReader reader)
{
    // A later registration replaces the earlier one.
    tiff_reader() = reader;
    return true;
}

TiffReader registered_tiff_reader() { return tiff_reader(); }

bool is_tiff(std::string_view bytes)
{
    // substr clips to what is there, so shorter input simply compares unequal. The explicit length
    // 4 matters because both marks hold a zero byte, where a plain literal would end: "MM\0*"
    // would shrink to "MM".
    const std::string_view head = bytes.substr(0, 4);
    return head == std::string_view("II*\0", 4) || head == std::string_view("MM\0*", 4);
}

std::vector<double*> HeightGrid::row_pointers()
{
    // The pointers lead into values and dangle once that vector is reallocated or destroyed.
    std::vector<double*> rows(nrows);
    for (int r = 0; r < nrows; ++r) rows[r] = values.data() + static_cast<size_t>(r) * ncols;
    return rows;
}

std::string parse_ascii_grid(std::string_view text, HeightGrid* out)
{
    size_t at = 0;
    // -1 and NaN mark keys not seen yet. A key given twice keeps its last value.
    long long ncols = -1, nrows = -1;
    double xll = NAN, yll = NAN, cell = NAN, dx = NAN, dy = NAN, nodata = NAN;
    bool x_corner = false, y_corner = false;
    // Header lines until the first value.
    for (;;) {
        // The key is read through a copy of at, which moves on only after a key and its number are
        // both taken. When the first value ends the header, at still stands before it and the
        // value loop reads it again.
        size_t key_end = at;
        const std::string_view key = word(text, &key_end);
        if (key.empty()) return "an ASCII grid without values";
        double probe;
        if (zelcli::parse_number(key, &probe)) break;
        size_t value_end = key_end;
        const std::string_view value = word(text, &value_end);
        double v;
        if (!zelcli::parse_number(value, &v))
            return "ASCII grid key " + std::string(key.substr(0, 40)) + " without a number";
        at = value_end;
        if (same_key(key, "ncols") || same_key(key, "nrows")) {
            long long n;
            if (!zelcli::parse_integer(value, 1, kMaxSide, &n))
                return "an ASCII grid size that is no whole number from 1 to " + std::to_string(kMaxSide);
            (same_key(key, "ncols") ? ncols : nrows) = n;
        } else if (same_key(key, "xllcenter") || same_key(key, "xllcorner")) {
            xll = v, x_corner = same_key(key, "xllcorner");
        } else if (same_key(key, "yllcenter") || same_key(key, "yllcorner")) {
            yll = v, y_corner = same_key(key, "yllcorner");
        } else if (same_key(key, "cellsize")) {
            cell = v;
        } else if (same_key(key, "dx")) {
            dx = v;
        } else if (same_key(key, "dy")) {
            dy = v;
        } else if (same_key(key, "nodata_value")) {
            nodata = v;
        } else {
            return "unknown ASCII grid key " + std::string(key.substr(0, 40));
        }
    }
    if (ncols < 1 || nrows < 1) return "an ASCII grid without ncols and nrows";
    // cellsize only fills in a missing dx or dy, whatever order the keys came in.
    if (std::isnan(dx)) dx = cell;
    if (std::isnan(dy)) dy = cell;
    if (!(std::isfinite(xll) && std::isfinite(yll) && dx > 0 && dy > 0 && std::isfinite(dx) && std::isfinite(dy)))
        return "an ASCII grid without its corner and a positive cell size";
    // Every value takes at least two bytes: a digit and a blank.
    const unsigned long long n = static_cast<unsigned long long>(ncols) * static_cast<unsigned long long>(nrows);
    // This must precede the allocation, or a short text could demand a huge vector. The 1 allows
    // for a last value without a blank after it: "1 2 3" has 5 bytes, and 5 / 2 + 1 = 3.
    if (n > (text.size() - at) / 2 + 1) return "an ASCII grid short of its " + std::to_string(n) + " values";
    std::vector<double> values(n);
    for (unsigned long long i = 0; i < n; ++i) {
        const std::string_view w = word(text, &at);
        if (w.empty()) return "an ASCII grid short of its " + std::to_string(n) + " values";
        if (!zelcli::parse_number(w, &values[i]))
            return "an ASCII grid value that is no number: " + std::string(w.substr(0, 40));
        // The file's own marker and numbers that count as not present all become ZEL_UNSET, so
        // later code has one marker to test.
        if ((!std::isnan(nodata) && values[i] == nodata) || !zel_is_present(values[i])) values[i] = ZEL_UNSET;
    }
    if (!word(text, &at).empty()) return "an ASCII grid with more than its " + std::to_string(n) + " values";
    out->ncols = static_cast<int>(ncols);
    out->nrows = static_cast<int>(nrows);
    out->dx = dx;
    out->dy = dy;
    // A corner lies half a cell outside the first node's centre. The file names the southern row,
    // while y0 is the northern one, nrows - 1 steps up: yllcorner 100 with dy 10 and 3 rows gives
    // 100 + 5 + 20 = 125.
    out->x0 = xll + (x_corner ? dx / 2 : 0);
    out->y0 = yll + (y_corner ? dy / 2 : 0) + (nrows - 1) * dy;
    out->values = std::move(values);
    return "";
}

std::string number_text(double v)
{
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room here.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string ascii_grid_text(const HeightGrid& g)
{
    // Undoes the shift to the northern row made in parse_ascii_grid: y0 125 with dy 10 and 3 rows
    // is written as yllcenter 105.
    std::string s = "ncols " + std::to_string(g.ncols) + "\nnrows " + std::to_string(g.nrows) + "\nxllcenter " +
                    number_text(g.x0) + "\nyllcenter " + number_text(g.y0 - (g.nrows - 1) * g.dy) + "\ndx " +
                    number_text(g.dx) + "\ndy " + number_text(g.dy) + "\nNODATA_value -99999999\n";
    for (int r = 0; r < g.nrows; ++r) {
        for (int k = 0; k < g.ncols; ++k) {
            const double v = g.values[static_cast<size_t>(r) * g.ncols + k];
            if (k) s += ' ';
            // The text must equal the NODATA_value in the header above, so that reading it back
            // gives an unset value again.
            s += zel_is_present(v) ? number_text(v) : "-99999999";
        }
        s += '\n';
    }
    return s;
}

}  // namespace zelmatch_cli
