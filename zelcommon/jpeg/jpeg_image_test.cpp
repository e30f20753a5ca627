/*
 * Checks the path from a bitmap through the export buffer to a finished JPEG file. The table test
 * fills a seeded bitmap, compares the image's buffer with the colours the bitmap itself reports,
 * saves it, and then judges the file with the command-line tools djpeg, cjpeg and identify, which
 * must be installed. The smaller tests cover the size arithmetic, objects without a buffer, the
 * widest image, Destroy, a write that fails halfway and the runtime class. Saved files go into a
 * temporary directory, so a test can also check that nothing else was left there.
 */
#include "zelcommon/jpeg.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "jpeg/dib_buffer.h"
#include "jpeg_judge.h"
#include "run_command.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using zel_test::RgbImage;

// Noise makes neighbouring pixels unrelated, which is hard on the coder; Smooth ties the colour to
// the position, so misplaced pixels are recognisable.
enum class Pattern { Noise, Smooth };

// The seed alone decides the noise, so a failing case can be repeated. Smooth ignores the seed.
void fill(CBitmap* bitmap, Pattern pattern, unsigned seed)
{
    std::mt19937 rng(seed);
    const int w = bitmap->Width(), h = bitmap->Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The mask keeps the three colour bytes of a COLORREF. The max calls prevent a
            // division by zero for one-pixel sides: width 1 gives 255 * 0 / 1 = 0, while width 5
            // gives 127 at x = 2.
            COLORREF c = pattern == Pattern::Noise
                             ? (rng() & 0xFFFFFFu)
                             // red across, green down, blue along the diagonal: a flip or a swap shows
                             : RGB(255 * x / std::max(1, w - 1), 255 * y / std::max(1, h - 1),
                                   255 * (x + y) / std::max(1, w + h - 2));
            bitmap->SetPixelColor(x, y, c);
        }
}

// The bitmap's pixels as it decodes them (5-bit fields widened for 16 bits), top-down RGB.
RgbImage pixels_of(const CBitmap& bitmap)
{
    RgbImage image{bitmap.Width(), bitmap.Height(), {}};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Reading back from the bitmap matters at 16 bits, where the stored colour has fewer
            // bits than the one fill() passed in.
            COLORREF c = bitmap.GetPixelColor(x, y);
            image.rgb += static_cast<char>(GetRValue(c));
            image.rgb += static_cast<char>(GetGValue(c));
            image.rgb += static_cast<char>(GetBValue(c));
        }
    return image;
}

// Checks the header, the row order, the byte order and the zero padding of the export buffer.
void expect_buffer_holds(const CJpegImage& image, const CBitmap& bitmap)
{
    // A fatal assertion leaves only this helper, not the test that called it. There sSaveAsJpg
    // returns 0 for the missing buffer, and the caller's own assertion ends the test.
    ASSERT_NE(image.m_pBuffer, nullptr);
    const int w = bitmap.Width(), h = bitmap.Height();
    const BITMAPINFOHEADER& hd = *image.m_pHeader;
    EXPECT_EQ(static_cast<void*>(image.m_pHeader), static_cast<void*>(image.m_pBuffer));
    // The offsets 44 and 40 are written out instead of taken from dib_buffer.h, so a changed
    // constant there fails here.
    EXPECT_EQ(image.m_pPixels, image.m_pBuffer + 44);
    EXPECT_EQ(hd.biSize, 40u);
    EXPECT_EQ(hd.biWidth, w);
    EXPECT_EQ(hd.biHeight, h);
    EXPECT_EQ(hd.biPlanes, 1);
    EXPECT_EQ(hd.biBitCount, 24);
    // The OR is zero only if every field in it is zero, so one check covers several.
    EXPECT_EQ(hd.biCompression | hd.biSizeImage | hd.biClrUsed | hd.biClrImportant, 0u);
    EXPECT_EQ(hd.biXPelsPerMeter | hd.biYPelsPerMeter, 0);
    // Bytes 40 to 43 lie between the header and the pixels and must be zero as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.m_pBuffer) + 40, 4), std::string(4, '\0'));
    // Rounds up by division where dib_row_bytes uses a mask, as an independent check: width 5
    // gives (15 + 3) / 4 * 4 = 16.
    const size_t row = (3 * static_cast<size_t>(w) + 3) / 4 * 4;
    // Wrong bytes are counted and reported once; a check per pixel would flood the log.
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        // With three rows, bitmap row 0 is found at buffer row 2.
        const uint8_t* r = image.m_pPixels + static_cast<size_t>(h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            const COLORREF c = bitmap.GetPixelColor(x, y);
            wrong += r[3 * x] != GetBValue(c) || r[3 * x + 1] != GetGValue(c) || r[3 * x + 2] != GetRValue(c);
        }
        for (size_t pad = 3 * static_cast<size_t>(w); pad < row; ++pad) wrong += r[pad] != 0;
    }
    EXPECT_EQ(wrong, 0) << "bytes out of place in the buffer";
}

// One row of the table. The name also serves as the file name in the temporary directory, so it
// has to differ between cases.
struct Case {
    int width, height, bits;
    Pattern pattern;
    std::string name() const
    {
        std::ostringstream s;
        s << width << "x" << height << "x" << bits << (pattern == Pattern::Noise ? "-noise" : "-smooth");
        return s.str();
    }
};

// Gives 5 * 3 * 3 * 2 = 90 cases. Width 4 needs no row padding, the other widths need one byte. No
// side is a multiple of 8, so the JPEG blocks at the right and bottom edges are only partly
// filled.
std::vector<Case> table()
{
    std::vector<Case> cases;
    for (int w : {1, 4, 5, 37, 1001})
        for (int h : {1, 3, 23})
            for (int bits : {16, 24, 32})
                for (Pattern p : {Pattern::Noise, Pattern::Smooth}) cases.push_back({w, h, bits, p});
    return cases;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Sorted because a directory iterator promises no order, and the callers compare whole lists.
std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(JpegBuffer, RowsArePaddedToFourBytesAndTheSizeIsCountedIn64Bits)
{
    EXPECT_EQ(internal::dib_row_bytes(5), 16u);  // 15 bytes of pixels, 1 of padding
    EXPECT_EQ(internal::dib_row_bytes(4), 12u);
    EXPECT_EQ(internal::dib_row_bytes(1), 4u);
    EXPECT_EQ(internal::dib_buffer_bytes(5, 3), 3 * 16u + 44u);
    // Past what an int holds: 81,000-byte rows times 27,000.
    EXPECT_EQ(internal::dib_buffer_bytes(27000, 27000), 2187000044ull);
    // 3 * 65500 = 196500 is already a multiple of 4, so these rows have no padding.
    EXPECT_EQ(internal::dib_buffer_bytes(65500, 65500), 196500ull * 65500ull + 44ull);
    // One step outside the limits on either side gives 0, which new_dib_copy takes as a refusal to
    // build a buffer.
    for (auto [w, h] : {std::pair{65501, 1}, {1, 65501}, {0, 5}, {5, 0}, {-1, 5}, {5, -1}})
        EXPECT_EQ(internal::dib_buffer_bytes(w, h), 0u) << w << " x " << h;
}

// Every case of the table: the buffer's layout, then the file as libjpeg-turbo's tools and
// ImageMagick see it, and byte for byte against cjpeg of the same pixels.
TEST(JpegImage, CopiesBitmapsAndSavesBaseline444FilesThatEqualCjpegs)
{
    zel_test::TempDir dir("jpegimage");
    // The loop appends its files to this one command, so identify starts once and not 90 times.
    // Its output lines must come in the same order as expected_identify.
    std::string identify = "identify -format '%f %[jpeg:sampling-factor] %Q %w %h\\n'";
    std::string expected_identify;
    unsigned seed = 1;
    for (const Case& c : table()) {
        SCOPED_TRACE(c.name());
        CBitmap bitmap;
        ASSERT_EQ(bitmap.CreateBitmap(c.width, c.height, 1, c.bits, nullptr), 1);
        fill(&bitmap, c.pattern, seed++);
        CJpegImage image(bitmap);
        expect_buffer_holds(image, bitmap);

        const std::string jpg = dir.file(c.name() + ".jpg");
        ASSERT_EQ(image.sSaveAsJpg(jpg.c_str()), 1);
        identify += " '" + jpg + "'";
        expected_identify +=
            c.name() + ".jpg 1x1,1x1,1x1 100 " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n";

        // Frame marker 0xc0 is the baseline one; a progressive file would carry another.
        const std::string markers = zel_test::djpeg_markers(jpg);
        EXPECT_NE(markers.find("JFIF APP0 marker"), std::string::npos) << markers;
        EXPECT_NE(markers.find("Start Of Frame 0xc0: width=" + std::to_string(c.width) +
                               ", height=" + std::to_string(c.height) + ", components=3"),
                  std::string::npos)
            << markers;

        const RgbImage source = pixels_of(bitmap);
        // A negative maximum signals images of different size. The small limits allow for rounding
        // in the colour conversion and the transform, which remains even at quality 100.
        const zel_test::SampleDifference d = zel_test::sample_difference(zel_test::djpeg_pixels(jpg), source);
        EXPECT_GE(d.max, 0) << "djpeg decoded another size";
        EXPECT_LE(d.max, 5);
        EXPECT_LE(d.mean, 0.75);

        const std::string ppm = dir.file(c.name() + ".ppm"), theirs = dir.file(c.name() + ".cjpeg");
        ASSERT_TRUE(zel_test::write_ppm(ppm, source));
        // The options repeat the writer's settings: quality 100, 1 x 1 sampling, baseline. The
        // check below compares with == inside EXPECT_TRUE so that a mismatch does not print two
        // binary files.
        run_command("cjpeg -quality 100 -sample 1x1 -baseline -outfile '" + theirs + "' '" + ppm + "'");
        EXPECT_TRUE(zel_test::slurp(jpg) == zel_test::slurp(theirs)) << "differs from cjpeg's file";
    }
    EXPECT_EQ(run_command(identify), expected_identify);
}

TEST(JpegImage, AnEmptyObjectSavesNothing)
{
    zel_test::TempDir dir("jpegempty");
    CBitmap never_created;
    CBitmap too_wide, too_tall;
    ASSERT_EQ(too_wide.CreateBitmap(65501, 1, 1, 24, nullptr), 1);
    ASSERT_EQ(too_tall.CreateBitmap(1, 65501, 1, 16, nullptr), 1);
    // Five ways to end up without a buffer: no bitmap, a null pointer, a bitmap never created, and
    // one pixel too many in width or in height.
    CJpegImage empty, from_null(static_cast<CBitmap*>(nullptr)), from_nothing(never_created), wide(too_wide),
        tall(&too_tall);
    for (CJpegImage* image : {&empty, &from_null, &from_nothing, &wide, &tall}) {
        EXPECT_EQ(image->m_pBuffer, nullptr);
        EXPECT_EQ(image->m_pHeader, nullptr);
        EXPECT_EQ(image->m_pPixels, nullptr);
        const std::string path = dir.file("empty.jpg");
        EXPECT_EQ(image->sSaveAsJpg(path.c_str()), 0);
        // The save returns before it opens its output, so neither the target nor a temporary file
        // may appear.
        EXPECT_FALSE(exists(path));
    }
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(JpegImage, TheLargestSideAJpegHoldsIsSaved)
{
    zel_test::TempDir dir("jpegwide");
    CBitmap bitmap;
    // Two rows keep the image small although each takes 196,500 bytes in the buffer.
    ASSERT_EQ(bitmap.CreateBitmap(65500, 2, 1, 32, nullptr), 1);
    fill(&bitmap, Pattern::Smooth, 0);
    CJpegImage image(&bitmap);
    const std::string jpg = dir.file("wide.jpg");
    ASSERT_EQ(image.sSaveAsJpg(jpg.c_str()), 1);
    EXPECT_NE(zel_test::djpeg_markers(jpg).find("width=65500, height=2, components=3"), std::string::npos);
}

TEST(JpegImage, DestroyEmptiesTheObjectAndMayBeRepeated)
{
    CBitmap bitmap;
    ASSERT_EQ(bitmap.CreateBitmap(3, 2, 1, 24, nullptr), 1);
    CJpegImage image(bitmap);
    ASSERT_NE(image.m_pBuffer, nullptr);
    image.Destroy();
    EXPECT_EQ(image.m_pBuffer, nullptr);
    EXPECT_EQ(image.m_pHeader, nullptr);
    EXPECT_EQ(image.m_pPixels, nullptr);
    // The first call left a null pointer, which delete[] accepts. The destructor calls Destroy
    // once more at the end of the test.
    image.Destroy();
    EXPECT_EQ(image.sSaveAsJpg("/nonexistent-never-written.jpg"), 0);
}

TEST(JpegImage, AFailedSaveKeepsTheFileThatWasThere)
{
    zel_test::TempDir dir("jpegfail");
    CBitmap bitmap;
    ASSERT_EQ(bitmap.CreateBitmap(300, 200, 1, 24, nullptr), 1);
    fill(&bitmap, Pattern::Noise, 7);  // some 150 KB of JPEG
    CJpegImage image(bitmap);

    // A missing directory makes the save fail; it must not be created on the way.
    EXPECT_EQ(image.sSaveAsJpg(dir.file("missing/a.jpg").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("missing")));

    // The file system refuses to grow any file past 16 KB: libjpeg's writes fail halfway.
    const std::string path = dir.write("kept.jpg", "the picture of yesterday");
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 16384;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error instead,
    // so it has to be set before the limit.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit is lifted before a check can fail or
    // write a log.
    const short saved = image.sSaveAsJpg(path.c_str());
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(zel_test::slurp(path), "the picture of yesterday");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kept.jpg"});  // no part left behind
    // A failed save leaves the buffer alone, which makes the second attempt below possible.
    EXPECT_NE(image.m_pBuffer, nullptr);

    // Without the limit the same object replaces the file.
    ASSERT_EQ(image.sSaveAsJpg(path.c_str()), 1);
    EXPECT_EQ(zel_test::djpeg_pixels(path).width, 300);
    // The extra .ppm comes from djpeg_pixels, which decodes to a file beside its input.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"kept.jpg", "kept.jpg.ppm"}));
}

TEST(JpegImage, KnowsItsRuntimeClass)
{
    CJpegImage image;
    // Asking through the base type shows that the class is found from the object itself and not
    // from the type of the reference.
    const CObject& object = image;
    EXPECT_EQ(object.GetRuntimeClass(), &CJpegImage::classCJpegImage);
    EXPECT_EQ(RUNTIME_CLASS(CJpegImage), &CJpegImage::classCJpegImage);
    EXPECT_STREQ(CJpegImage::classCJpegImage.m_lpszClassName, "CJpegImage");
    EXPECT_EQ(CJpegImage::classCJpegImage.m_nObjectSize, static_cast<int32_t>(sizeof(CJpegImage)));
    EXPECT_EQ(CJpegImage::classCJpegImage.m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CJpegImage)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
}
