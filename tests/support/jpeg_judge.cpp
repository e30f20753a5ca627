/*
 * Passes images to and from djpeg as binary PPM files and measures how far two images differ.
 * djpeg_pixels() decodes through run_command(), which reports a failed djpeg to the running test,
 * and read_ppm() then checks and loads the result.
 */
#include "jpeg_judge.h"

#include <cstdio>
#include <cstdlib>

#include "run_command.h"
#include "test_files.h"

namespace zel_test {

bool write_ppm(const std::string& path, const RgbImage& image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
    const bool ok = std::fwrite(image.rgb.data(), 1, image.rgb.size(), f) == image.rgb.size();
    return std::fclose(f) == 0 && ok;
}

RgbImage read_ppm(const std::string& path)
{
    const std::string bytes = slurp(path);
    RgbImage image;
    int w = 0, h = 0, maxval = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return image;
    const size_t start = static_cast<size_t>(used) + 1;  // one white-space byte ends the header
    const size_t size = 3 * static_cast<size_t>(w) * static_cast<size_t>(h);
    // The length must match exactly: the header "P6\n2 1\n255" takes 10 bytes, so start is 11, and
    // a 2 by 1 image makes 17 bytes in all.
    if (w <= 0 || h <= 0 || bytes.size() != start + size) return image;
    image.width = w;
    image.height = h;
    image.rgb = bytes.substr(start);
    return image;
}

RgbImage djpeg_pixels(const std::string& jpeg)
{
    const std::string out = jpeg + ".ppm";
    run_command("djpeg -pnm -outfile '" + out + "' '" + jpeg + "'");
    return read_ppm(out);
}

std::string djpeg_markers(const std::string& jpeg)
{
    return run_command("djpeg -verbose -verbose -outfile /dev/null '" + jpeg + "' 2>&1");
}

SampleDifference sample_difference(const RgbImage& a, const RgbImage& b)
{
    SampleDifference d;
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return d;
    d.max = 0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        // Plain char may be signed: without the casts, bytes 255 and 0 would differ by 1 instead
        // of 255.
        const int e = std::abs(static_cast<unsigned char>(a.rgb[i]) - static_cast<unsigned char>(b.rgb[i]));
        if (e > d.max) d.max = e;
        sum += e;
    }
    d.mean = a.rgb.empty() ? 0.0 : sum / static_cast<double>(a.rgb.size());
    return d;
}

}  // namespace zel_test
