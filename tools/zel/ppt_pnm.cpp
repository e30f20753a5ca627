// Netpbm P5 and P6 rasters.
#include "ppt_pnm.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zelppt {

namespace {

// Skips blanks and comments ('#' to the end of the line); false at the end of the text.
bool skip_blanks(std::string_view text, size_t* at)
{
    // On true, *at rests on the first character of the next item. A comment is skipped up to its
    // line end, which the next pass then takes as a blank.
    while (*at < text.size()) {
        const char c = text[*at];
        if (c == '#') {
            while (*at < text.size() && text[*at] != '\n' && text[*at] != '\r') ++*at;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            // isspace is undefined for negative values, which a plain char can have, hence the
            // cast above.
            ++*at;
        } else {
            return true;
        }
    }
    return false;
}

// Reads an unsigned decimal number after blanks and comments; a sign is refused. *out is set only
// on success, but *at may have moved on failure.
bool read_number(std::string_view text, size_t* at, int64_t limit, int64_t* out)
{
    if (!skip_blanks(text, at) || !std::isdigit(static_cast<unsigned char>(text[*at]))) return false;
    int64_t v = 0;
    for (; *at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at])); ++*at) {
        v = v * 10 + (text[*at] - '0');
        // Tested after each digit, so v cannot overflow however long the run of digits is: it
        // never gets past 10 * limit + 9.
        if (v > limit) return false;
    }
    *out = v;
    return true;
}

}  // namespace

std::string parse_pnm_header(std::string_view text, PnmHeader* out)
{
    // The size test guards the two characters read after it.
    if (text.size() < 2 || text[0] != 'P' || (text[1] != '5' && text[1] != '6'))
        return "not a binary PGM or PPM (P5 or P6)";
    size_t at = 2;
    int64_t w = 0, h = 0, maxval = 0;
    const int64_t side_limit = int64_t{1} << 24;
    if (!read_number(text, &at, side_limit, &w) || !read_number(text, &at, side_limit, &h) ||
        !read_number(text, &at, 65535, &maxval))
        return "its header has no width, height and maximum value (each a whole number; at most 16777216 a side, "
               "65535 a sample)";
    if (w < 1 || h < 1 || maxval < 1) return "its width, height and maximum value must be positive";
    // Also refuses a text that stops right after the maximum value, where more digits might have
    // followed.
    if (at >= text.size() || !std::isspace(static_cast<unsigned char>(text[at])))
        return "its header does not end in a blank";
    out->width = w;
    out->height = h;
    out->channels = text[1] == '5' ? 1 : 3;
    out->maxval = static_cast<int>(maxval);
    // Exactly one blank is passed, because the first sample may itself have the value of a blank
    // or of '#'. For "P5\n4 2\n255\n" at is 10 and the samples start at byte 11.
    out->offset = static_cast<int64_t>(at) + 1;
    return "";
}

std::string read_pnm_header(const std::string& path, PnmHeader* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot open '" + path + "': " + std::strerror(errno);
    char buf[4096];
    // A short read is fine: small files are shorter than the buffer, and the parser gets just the
    // n bytes read.
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    struct stat st;
    const bool sized = ::fstat(fileno(f), &st) == 0;
    std::fclose(f);
    std::string why = parse_pnm_header(std::string_view(buf, n), out);
    // The parser's reason starting with 'n' ("not a binary ...") already completes the sentence;
    // the others need "no PNM:" before them. Rewording those reasons affects this test.
    if (!why.empty()) return "'" + path + "' is " + (why[0] == 'n' ? why : "no PNM: " + why);
    // A 4 x 2 greyscale raster of single bytes with an 11-byte header needs 11 + 8 = 19 bytes. The
    // side limits keep the product far inside 64 bits.
    const int64_t want = out->offset + out->width * out->height * out->channels * out->sample_bytes();
    // Extra bytes after the samples are accepted, and the check is skipped when the size could not
    // be had.
    if (sized && st.st_size < want)
        return "'" + path + "' holds " + std::to_string(st.st_size) + " bytes, its header says " + std::to_string(want);
    return "";
}

std::string PnmWriter::create(const std::string& path, int64_t width, int64_t height, int channels, int maxval)
{
    path_ = path;
    file_ = std::make_unique<zelsupport::ReplacingFile>(path.c_str());
    if (!file_->stream()) return "cannot create '" + path + "': " + std::strerror(errno);
    row_samples_ = width * channels;
    // The same rule as PnmHeader::sample_bytes(), so that a written file reads back with the same
    // sample width.
    sample_bytes_ = maxval > 255 ? 2 : 1;
    rows_left_ = height;
    if (std::fprintf(file_->stream(), "P%c\n%lld %lld\n%d\n", channels == 1 ? '5' : '6', static_cast<long long>(width),
                     static_cast<long long>(height), maxval) < 0)
        return "cannot write '" + path + "': " + std::strerror(errno);
    return "";
}

// May be called repeatedly with any split of the rows, from the top down, after create() has
// succeeded.
std::string PnmWriter::write_rows(const void* rows, int64_t count)
{
    // Refused before anything is written, so the file never gets more samples than its header
    // states.
    if (count > rows_left_) return "more rows than '" + path_ + "' has";
    rows_left_ -= count;
    const size_t n = static_cast<size_t>(row_samples_ * count);
    size_t written;
    if (sample_bytes_ == 1) {
        written = std::fwrite(rows, 1, n, file_->stream());
    } else {
        // Most significant byte first.
        std::vector<unsigned char> bytes(2 * n);
        const auto* s = static_cast<const uint16_t*>(rows);
        for (size_t i = 0; i < n; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(s[i] >> 8);
            bytes[2 * i + 1] = static_cast<unsigned char>(s[i]);
        }
        // Items of two bytes make fwrite count samples, so the result compares with n in both
        // branches.
        written = std::fwrite(bytes.data(), 2, n, file_->stream());
    }
    if (written != n) return "cannot write '" + path_ + "': " + std::strerror(errno);
    return "";
}

std::string PnmWriter::commit()
{
    // Too few rows would contradict the height already written in the header, so such a file is
    // not put into place.
    if (rows_left_ != 0) return "'" + path_ + "' is missing rows";
    if (!file_->commit()) return "cannot write '" + path_ + "': " + std::strerror(errno);
    return "";
}

}  // namespace zelppt
