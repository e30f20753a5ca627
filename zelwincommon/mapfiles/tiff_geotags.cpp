// The GeoTIFF tags a map image's command line shows.
#include <algorithm>
#include <cstdio>

#include "mapfiles/tiff_stream.h"
#include "zelwincommon/tiff.h"

namespace {

// Copies a TIFF's scale and tiepoint tags into fixed arrays, cutting longer lists to 3 and 6
// values; an absent tag just leaves a count of 0, and the result is 0 only if the file cannot be
// opened as a TIFF.
int take_doubles(TIFF* tif, uint32_t tag, double* out, int most)
{
    uint16_t count = 0;
    double* values = nullptr;
    if (!TIFFGetField(tif, tag, &count, &values) || !values) return 0;
    const int n = std::min<int>(count, most);
    std::copy(values, values + n, out);
    return n;
}

}  // namespace

int zel_tiff_geo_tags(const char* path, ZelTiffGeoTags* tags)
{
    *tags = ZelTiffGeoTags{};
    FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return 0;
    int rc = 0;
    {
        // The inner block destroys the TIFF handle before the stream under it is closed.
        internal::TiffOverStream over(stream);
        if (over.status() == 1) {
            tags->scale_count = take_doubles(over.tiff(), 33550, tags->scale, 3);
            tags->tiepoint_count = take_doubles(over.tiff(), 33922, tags->tiepoint, 6);
            rc = 1;
        }
    }
    std::fclose(stream);
    return rc;
}
