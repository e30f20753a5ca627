/*
 * Runs the built zel program on generated pictures and judges its exit code, its messages and the
 * JPEG it writes. A repeatable noisy picture is written in several encodings, some built byte by
 * byte here and others by the convert tool. The decoded results are compared with the expected
 * pixels, and some files also with cjpeg's output. The fixture takes the program's path from
 * ZEL_BIN and keeps its files in a temporary directory. The tests therefore need convert, cjpeg
 * and djpeg as well as the program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "jpeg_judge.h"
#include "run_command.h"
#include "test_files.h"
#include "zelcommon/platform_types.h"

namespace {

using zel_test::RgbImage;

// What one run left behind: its exit code, or -1 if it did not exit normally, and the text of both
// output streams.
struct Result {
    int code;
    std::string out, err;
};

constexpr int kW = 37, kH = 23;  // odd sizes: 24-bit BMP rows carry a byte of padding

// Noise over a gradient, so that a flip, a mirror or a channel swap shows.
RgbImage source_picture()
{
    RgbImage image{kW, kH, {}};
    // A fixed seed makes the picture the same on every run; the generator relies on uint32_t
    // wrapping around.
    uint32_t s = 12345;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            s = s * 1103515245u + 12345u;
            // Taken from the upper half of the state, and in the range -15 to 15.
            const int noise = static_cast<int>((s >> 16) % 31) - 15;
            // Red rises with x, green with y, and blue falls with both. Before noise the ranges
            // are 0 to 252, 0 to 242 and 200 down to 4, so only the ends need clamping.
            image.rgb += static_cast<char>(std::clamp(7 * x + noise, 0, 255));
            image.rgb += static_cast<char>(std::clamp(11 * y + noise, 0, 255));
            image.rgb += static_cast<char>(std::clamp(200 - 3 * x - 4 * y + noise, 0, 255));
        }
    return image;
}

// c is 0, 1 or 2 for red, green or blue. The cast undoes the sign that char may give to values
// above 127.
uint8_t at(const RgbImage& image, int x, int y, int c)
{
    return static_cast<uint8_t>(image.rgb[3 * (static_cast<size_t>(y) * image.width + x) + c]);
}

void put32(std::string* s, uint32_t v)
{
    // Lowest byte first, as BMP fields are stored: 54 becomes 36 00 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i) *s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with a 40-byte header, rows top-down (negative height) or bottom-up.
std::string bmp(const RgbImage& image, int bits, bool top_down, uint32_t compression = 0)
{
    // For the 37-pixel picture this is 112 bytes a row at 24 bits and 148 at 32.
    const uint32_t stride = (image.width * bits + 31) / 32 * 4;
    std::string pixels;
    for (int r = 0; r < image.height; ++r) {
        const int y = top_down ? r : image.height - 1 - r;
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            // Counts down because BMP stores blue first.
            for (int c = 2; c >= 0; --c) row += static_cast<char>(at(image, x, y, c));
            if (bits == 32) row += '\x7f';  // the unused byte is not read
        }
        row.resize(stride, '\0');
        pixels += row;
    }
    std::string b = "BM";
    // The header is 14 + 40 = 54 bytes, which is both added to the file size here and given as the
    // pixel offset below. The order of the appends from here on is the file layout.
    put32(&b, 54 + static_cast<uint32_t>(pixels.size()));
    put32(&b, 0);
    put32(&b, 54);
    put32(&b, 40);
    put32(&b, static_cast<uint32_t>(image.width));
    // A negative height marks top-down rows; -23 is stored as its two's complement, 0xFFFFFFE9.
    put32(&b, static_cast<uint32_t>(top_down ? -image.height : image.height));
    // The planes and bits fields are appended one char at a time because a string literal added
    // with += would stop at its first zero byte.
    b += '\x01';
    b += '\0';
    b += static_cast<char>(bits);
    b += '\0';
    // Only the header field changes with this argument; the pixels are written uncompressed
    // whatever it says. That is enough for a test in which the reader refuses the file by its
    // header.
    put32(&b, compression);
    put32(&b, static_cast<uint32_t>(pixels.size()));
    for (int i = 0; i < 4; ++i) put32(&b, 0);
    return b + pixels;
}

// A PGM with a comment in its header; the picture is its green channel, as grey.
std::string pgm(const RgbImage& image, RgbImage* grey)
{
    std::string p = "P5\n# grey\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    *grey = {image.width, image.height, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const char g = static_cast<char>(at(image, x, y, 1));
            p += g;
            // The reference repeats the grey value in all three channels, since it is compared
            // with the pixels of a three-component JPEG.
            grey->rgb += std::string(3, g);
        }
    return p;
}

// What a 16-bit screen bitmap keeps of the pixels: 5 bits a channel, widened again.
RgbImage through_555(const RgbImage& image)
{
    RgbImage out = image;
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        const COLORREF c =
            zel_unpack_555(zel_pack_555(RGB(static_cast<uint8_t>(image.rgb[i]), static_cast<uint8_t>(image.rgb[i + 1]),
                                            static_cast<uint8_t>(image.rgb[i + 2]))));
        out.rgb[i] = static_cast<char>(GetRValue(c));
        out.rgb[i + 1] = static_cast<char>(GetGValue(c));
        out.rgb[i + 2] = static_cast<char>(GetBValue(c));
    }
    return out;
}

// A PPM of two-byte samples scaled to maxval 1000: the reader must take them high byte first and
// scale them back to 8 bits.
std::string ppm_maxval_1000(const RgbImage& image)
{
    std::string p = "P6 " + std::to_string(image.width) + " " + std::to_string(image.height) + " 1000\n";
    for (char c : image.rgb) {
        // Rounds to nearest so that the reader's scaling returns the same byte: 128 becomes 502,
        // stored as 01 F6, and 502 of 1000 scales back to 128.
        const unsigned v = (static_cast<uint8_t>(c) * 1000u + 127u) / 255u;
        p += static_cast<char>(v >> 8);
        p += static_cast<char>(v & 0xFF);
    }
    return p;
}

class ZelJpeg : public testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("ZEL_BIN");
        // The null test must come before the assignment, as a std::string cannot be made from a
        // null pointer. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(bin, nullptr) << "ZEL_BIN is not set";
        bin_ = bin;
    }
    std::string path(const std::string& name) const { return tmp_.file(name); }
    Result run(const std::string& args) const
    {
        // Each run overwrites the same two capture files, so run reads them back before it
        // returns. The single quotes keep blanks in paths intact, but a path that itself contains
        // a single quote would break the command.
        const std::string cmd = "'" + bin_ + "' jpeg " + args + " >'" + path("stdout") + "' 2>'" + path("stderr") + "'";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code, so it has to be unpacked; -1
        // matches none of the codes the tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, zel_test::slurp(path("stdout")),
                zel_test::slurp(path("stderr"))};
    }
    std::string bin_;
    zel_test::TempDir tmp_{"zeljpeg"};
};

}  // namespace

// Each reader and each depth: djpeg must see the picture (within JPEG's rounding), and at depth 24
// from 8-bit pixels the file must be cjpeg's own.
TEST_F(ZelJpeg, ReadsPpmPgmAndBmpAtEachDepth)
{
    const RgbImage source = source_picture();
    ASSERT_TRUE(zel_test::write_ppm(path("in.ppm"), source));
    run_command("convert '" + path("in.ppm") + "' 'BMP3:" + path("im3.bmp") + "'");
    run_command("convert '" + path("in.ppm") + "' '" + path("im5.bmp") + "'");
    run_command("convert '" + path("in.ppm") + "' -alpha on '" + path("im5_32.bmp") + "'");
    run_command("convert '" + path("in.ppm") + "' -depth 16 '" + path("in16.ppm") + "'");
    tmp_.write("in1000.ppm", ppm_maxval_1000(source));
    tmp_.write("up24.bmp", bmp(source, 24, false));
    tmp_.write("down24.bmp", bmp(source, 24, true));
    tmp_.write("down32.bmp", bmp(source, 32, true));
    RgbImage grey;
    tmp_.write("in.pgm", pgm(source, &grey));

    struct Case {
        const char* file;
        const char* format;
        // Selects the reference picture: the grey copy made by pgm() or the colour source.
        bool grey;
        bool cjpeg_reads;  // cjpeg reads the same file (its output must then equal ours)
    };
    const Case cases[] = {
        {"in.ppm", "PPM", false, true},      {"in16.ppm", "PPM", false, false}, {"in1000.ppm", "PPM", false, false},
        {"in.pgm", "PGM", true, false},      {"im3.bmp", "BMP", false, true},   {"im5.bmp", "BMP", false, false},
        {"im5_32.bmp", "BMP", false, false}, {"up24.bmp", "BMP", false, true},  {"down24.bmp", "BMP", false, false},
        {"down32.bmp", "BMP", false, false},
    };
    // Ten files at three depths make 30 runs, each with its own output name so that no result
    // hides another.
    for (const Case& c : cases)
        for (int depth : {16, 24, 32}) {
            SCOPED_TRACE(std::string(c.file) + " at depth " + std::to_string(depth));
            const std::string out = path(std::string(c.file) + "." + std::to_string(depth) + ".jpg");
            const Result r = run("'" + path(c.file) + "' '" + out + "' --depth " + std::to_string(depth));
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find(std::string("(") + c.format + ", 37 x 23)"), std::string::npos) << r.out;
            const RgbImage& picture = c.grey ? grey : source;
            // At depth 16 the bitmap has already dropped the low bits, so the reference goes
            // through the same reduction; otherwise that loss would count as a JPEG error.
            const zel_test::SampleDifference d =
                zel_test::sample_difference(zel_test::djpeg_pixels(out), depth == 16 ? through_555(picture) : picture);
            // Needed beside the upper limit: a negative max, which reports a size mismatch, would
            // pass the test for at most 5.
            EXPECT_GE(d.max, 0) << "djpeg decoded another size";
            EXPECT_LE(d.max, 5);
            EXPECT_LE(d.mean, 0.75);
            // Byte equality is asked only at depth 24, where 8-bit channels are kept whole; at 16
            // the encoder is given different pixels.
            if (depth == 24 && c.cjpeg_reads) {
                const std::string theirs = out + ".cjpeg";
                run_command("cjpeg -quality 100 -sample 1x1 -baseline -outfile '" + theirs + "' '" + path(c.file) +
                            "'");
                // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files.
                EXPECT_TRUE(zel_test::slurp(out) == zel_test::slurp(theirs)) << "differs from cjpeg's file";
            }
        }
    // The default depth is 24.
    ASSERT_EQ(run("'" + path("in.ppm") + "' '" + path("default.jpg") + "'").code, 0);
    // Compares with the file that the loop above wrote for in.ppm at depth 24, so this has to stay
    // after it.
    EXPECT_EQ(zel_test::slurp(path("default.jpg")), zel_test::slurp(path("in.ppm.24.jpg")));
}

TEST_F(ZelJpeg, RefusesWithOneLineAndLeavesNoFile)
{
    const RgbImage source = source_picture();
    ASSERT_TRUE(zel_test::write_ppm(path("in.ppm"), source));
    const std::string ppm = zel_test::slurp(path("in.ppm"));
    // One byte short of the 37 * 23 * 3 = 2553 that the header calls for, the smallest possible
    // truncation.
    tmp_.write("short.ppm", ppm.substr(0, ppm.size() - 1));
    tmp_.write("text.txt", "x,y,z\n1,2,3\n");
    tmp_.write("rle.bmp", bmp(source, 24, false, 1));
    // Holds all of its 65501 samples, so the decoder accepts it and the refusal comes from the
    // JPEG side limit.
    tmp_.write("wide.pgm", "P5 65501 1 255\n" + std::string(65501, '\x40'));
    tmp_.write("maxval.ppm", "P6 1 1 0\n...");
    // Two hundred colours are too many for a 4-bit palette, so the file has 8 bits per pixel.
    run_command("convert '" + path("in.ppm") + "' -colors 200 -type palette 'BMP3:" + path("palette.bmp") + "'");

    // Code 2 is expected for mistakes on the command line, and code 1 for files that cannot be
    // read, decoded or written.
    const struct {
        std::string args;
        int code;
        std::string reason;
    } cases[] = {
        {"", 2, "zel jpeg: expected IN and OUT.jpg"},
        {"'" + path("in.ppm") + "' '" + path("o.jpg") + "' --depth 8", 2, "bad --depth '8' (16, 24 or 32)"},
        {"'" + path("in.ppm") + "' '" + path("o.jpg") + "' --quality 90", 2, "unknown option --quality"},
        {"'" + path("none.ppm") + "' '" + path("o.jpg") + "'", 1, "cannot read '" + path("none.ppm") + "': No such"},
        {"'" + path("text.txt") + "' '" + path("o.jpg") + "'", 1, "not a PPM (P6), PGM (P5) or BMP file"},
        {"'" + path("short.ppm") + "' '" + path("o.jpg") + "'", 1, "truncated PPM: 37 x 23 pixels need 2553 bytes"},
        {"'" + path("maxval.ppm") + "' '" + path("o.jpg") + "'", 1, "bad maximum value 0"},
        {"'" + path("rle.bmp") + "' '" + path("o.jpg") + "'", 1, "compressed BMP (compression 1)"},
        {"'" + path("palette.bmp") + "' '" + path("o.jpg") + "'", 1, "BMP with 8 bits per pixel"},
        {"'" + path("wide.pgm") + "' '" + path("o.jpg") + "'", 1, "is 65501 x 1 pixels; a JPEG holds at most 65500"},
        {"'" + path("in.ppm") + "' '" + path("missing/o.jpg") + "'", 1, "cannot write '" + path("missing/o.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // Exactly one line is allowed, so an extra message from a lower layer would fail the test
        // even when the expected reason is present.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // One check at the end is enough because the cases share o.jpg as output, apart from the empty
    // command line and the missing directory.
    EXPECT_EQ(zel_test::slurp(path("o.jpg")), "");
}

TEST_F(ZelJpeg, HelpNamesTheFormatsAndTheDepths)
{
    const Result r = run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: zel jpeg IN OUT.jpg [--depth 16|24|32]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--depth 16|24|32"), std::string::npos);
}
