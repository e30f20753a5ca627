#pragma once
// Judging JPEG files with libjpeg-turbo's own tools: the pixels djpeg decodes, and the markers
// it reports. The tests that use these fail when the tools are missing.
#include <string>

namespace zel_test {

// Pixels top-down, three bytes red, green, blue each.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::string rgb;
};

// Writes a binary PPM (P6, maxval 255); returns false when the file cannot be written.
bool write_ppm(const std::string& path, const RgbImage& image);
// Reads the binary PPM that djpeg writes; width 0 when it is not one.
RgbImage read_ppm(const std::string& path);

// The pixels djpeg decodes from jpeg (written to jpeg + ".ppm" on the way).
RgbImage djpeg_pixels(const std::string& jpeg);
// What `djpeg -verbose -verbose` reports of the file's markers.
std::string djpeg_markers(const std::string& jpeg);

// Largest and mean absolute difference over all samples; max -1 when the sizes differ.
struct SampleDifference {
    int max = -1;
    double mean = 0.0;
};
SampleDifference sample_difference(const RgbImage& a, const RgbImage& b);

}  // namespace zel_test
