// The header record of a TIFF map image: construction, copies, geometry and colours.
#include <cstdlib>
#include <cstring>

#include "zelwincommon/tiff.h"

// Manages the header record of a TIFF image: defaults, deep copies, conversion between pixels and
// image locations, and searches in the colour table. The record owns four malloc'd arrays, the
// offsets and byte counts of strips and of tiles; copy replaces them and release_arrays frees
// them. set_defaults overwrites the pointers without freeing, so on a record already in use
// release_arrays has to come first. The geometry methods work from pitch_x and pitch_y, which
// set_defaults derives from the resolution through ppt_resolution.
void CDT_TifColorTbl::Set(short r, short g, short b)
{
    // The cast keeps the 16 bits, so a short of -1 becomes 65535, full intensity.
    red = static_cast<uint16_t>(r);
    green = static_cast<uint16_t>(g);
    blue = static_cast<uint16_t>(b);
}

void CDT_TifColorTbl::Set(TIF_COLOR_TBL colour)
{
    red = colour.red;
    green = colour.green;
    blue = colour.blue;
}

bool CDT_TifColorTbl::operator==(const CDT_TifColorTbl& other) const
{
    return red == other.red && green == other.green && blue == other.blue;
}

namespace {

// A copy of n 32-bit values; true (and null) for none.
bool duplicate(const uint32_t* source, int32_t n, uint32_t** out)
{
    *out = nullptr;
    if (!source || n <= 0) return true;
    *out = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(n)));
    if (!*out) return false;
    std::memcpy(*out, source, sizeof(uint32_t) * static_cast<size_t>(n));
    return true;
}

}  // namespace

void CDT_TifHead::set_defaults()
{
    version = 0;
    directory_offset = 0;
    entry_count = 0;
    rows_per_strip = 0;
    strip_count = 0;
    strip_offsets = nullptr;
    strip_byte_count_count = 0;
    strip_byte_counts = nullptr;
    image_kind = 2;
    byte_order = 'I';
    resolution_unit = ZEL_TIFF_NO_UNIT;
    x_resolution = 1.0;
    y_resolution = 1.0;
    width = 0;
    height = 0;
    compression = 1;
    planar_configuration = 1;
    samples_per_pixel = 1;
    bits_per_sample[0] = bits_per_sample[1] = bits_per_sample[2] = 0;
    photometric = 0;
    orientation = 1;
    color_map_flag = 0;
    color_count = 0;
    for (CDT_TifColorTbl& c : color_table) c = CDT_TifColorTbl{};
    std::memset(software, 0, sizeof software);
    strip_flag = 1;
    tiles_across = tiles_down = tile_total = 0;
    tile_width = tile_length = 0;
    pixels_per_tile = 1;
    tile_offset_count = 0;
    tile_offsets = nullptr;
    tile_byte_count_count = 0;
    tile_byte_counts = nullptr;
    pitch_x = pitch_y = 0.0;
    // One strip of one byte at offset 1, as a file without strip tags is read.
    strip_offsets = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
    strip_byte_counts = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
    // A count is raised only when its array exists, so a failed allocation leaves a null pointer
    // with a count of 0.
    if (strip_offsets) strip_offsets[0] = 1, strip_count = 1;
    if (strip_byte_counts) strip_byte_counts[0] = 1, strip_byte_count_count = 1;
    // Has to follow the assignments of unit and resolution, which ppt_resolution reads.
    const Cp_dbl2 pitch = ppt_resolution();
    pitch_x = pitch.x;
    pitch_y = pitch.y;
}

void CDT_TifHead::release_arrays()
{
    std::free(strip_offsets);
    std::free(strip_byte_counts);
    std::free(tile_offsets);
    std::free(tile_byte_counts);
    // Nulling the pointers makes a second call harmless, as free ignores null.
    strip_offsets = strip_byte_counts = tile_offsets = tile_byte_counts = nullptr;
    strip_count = strip_byte_count_count = tile_offset_count = tile_byte_count_count = 0;
}

CDT_TifHead::CDT_TifHead() { set_defaults(); }

CDT_TifHead::~CDT_TifHead() { release_arrays(); }

CDT_TifHead::CDT_TifHead(const CDT_TifHead& other)
{
    // copy frees the arrays it finds, so the pointers must be valid before it runs. If it fails,
    // the new object keeps these defaults.
    set_defaults();
    copy(&other);
}

CDT_TifHead& CDT_TifHead::operator=(const CDT_TifHead& other)
{
    // A failed copy leaves the old contents in place; they are dropped for defaults here so that
    // the target does not pass for a copy of the source.
    if (this != &other && copy(&other) != 1) {
        release_arrays();
        set_defaults();
    }
    return *this;
}

// Duplicates all four arrays before touching this object, so a lack of memory returns 51 with the
// object unchanged. A null source gives 0, the object itself 1.
int CDT_TifHead::copy(const CDT_TifHead* source)
{
    if (!source) return 0;
    if (source == this) return 1;
    uint32_t *so, *sb, *to, *tb;
    bool ok = duplicate(source->strip_offsets, source->strip_count, &so);
    // The call stands left of && so that it runs even after a failure: each pointer gets set, and
    // the frees below never see an uninitialised one.
    ok = duplicate(source->strip_byte_counts, source->strip_byte_count_count, &sb) && ok;
    ok = duplicate(source->tile_offsets, source->tile_offset_count, &to) && ok;
    ok = duplicate(source->tile_byte_counts, source->tile_byte_count_count, &tb) && ok;
    if (!ok) {
        std::free(so), std::free(sb), std::free(to), std::free(tb);
        return 51;
    }
    release_arrays();
    version = source->version;
    directory_offset = source->directory_offset;
    entry_count = source->entry_count;
    rows_per_strip = source->rows_per_strip;
    // The count follows the copied pointer, so a source with a count but no array yields 0 here.
    strip_count = so ? source->strip_count : 0;
    strip_offsets = so;
    strip_byte_count_count = sb ? source->strip_byte_count_count : 0;
    strip_byte_counts = sb;
    image_kind = source->image_kind;
    byte_order = source->byte_order;
    resolution_unit = source->resolution_unit;
    x_resolution = source->x_resolution;
    y_resolution = source->y_resolution;
    width = source->width;
    height = source->height;
    compression = source->compression;
    planar_configuration = source->planar_configuration;
    samples_per_pixel = source->samples_per_pixel;
    std::memcpy(bits_per_sample, source->bits_per_sample, sizeof bits_per_sample);
    photometric = source->photometric;
    orientation = source->orientation;
    color_map_flag = source->color_map_flag;
    color_count = source->color_count;
    // The whole table: without a colour map it holds the grey ramp, which is the table too.
    std::memcpy(color_table, source->color_table, sizeof color_table);
    std::memcpy(software, source->software, sizeof software);
    strip_flag = source->strip_flag;
    tiles_across = source->tiles_across;
    tiles_down = source->tiles_down;
    tile_total = source->tile_total;
    tile_width = source->tile_width;
    tile_length = source->tile_length;
    pixels_per_tile = source->pixels_per_tile;
    tile_offset_count = to ? source->tile_offset_count : 0;
    tile_offsets = to;
    tile_byte_count_count = tb ? source->tile_byte_count_count : 0;
    tile_byte_counts = tb;
    pitch_x = source->pitch_x;
    pitch_y = source->pitch_y;
    return 1;
}

// The byte after the last entry of a classic directory: a 2-byte count, then 12 bytes per entry.
// At offset 8 with 10 entries this is 130.
int CDT_TifHead::headder_end() const { return directory_offset + 12 * entry_count + 2; }

namespace {

// The size of a pixel: with unit 3 it is 10 mm over the resolution, so 100 per centimetre gives
// 0.1 mm; with unit 1 the resolution itself serves as the pitch. Any other unit counts as inches.
// A resolution of zero gives 1.0 instead of a division by zero.
double pitch_of(uint16_t unit, double resolution)
{
    if (resolution == 0.0) return 1.0;
    if (unit == 1) return resolution;
    if (unit == 3) return 10.0 / resolution;
    return static_cast<double>(25.4f) / resolution;  // the inch in single precision, as stored pitches have it
}

}  // namespace

Cp_dbl2 CDT_TifHead::ppt_resolution() const
{
    return Cp_dbl2(pitch_of(resolution_unit, x_resolution), pitch_of(resolution_unit, y_resolution));
}

// The origin is the centre of the top-left pixel and y points up, so the outer edges lie half a
// pixel further out. 100 by 50 pixels at pitch 1 span (-0.5, -49.5) to (99.5, 0.5). Either pointer
// may be null.
void CDT_TifHead::image_extent(Cp_dbl2* min, Cp_dbl2* max) const
{
    if (min) min->Set(-0.5 * pitch_x, -(height - 0.5) * pitch_y);
    if (max) max->Set((width - 0.5) * pitch_x, 0.5 * pitch_y);
}

// Reads the header into a temporary record; if that fails, min and max stay untouched and the
// result is 0.
short CDT_TifHead::sImageExtent(const char* path, Cp_dbl2* min, Cp_dbl2* max)
{
    CDT_TifHead head;
    if (head.read(path) != 1) return 0;
    head.image_extent(min, max);
    return 1;
}

// Whole numbers are pixel centres, and y changes sign because rows count downwards: at pitch 0.5,
// (10, -20) is column 20, row 40. The result is neither rounded nor limited to the image.
Cp_dbl2 CDT_TifHead::ImageLocToPixelCoo(const Cp_dbl2* location) const
{
    return Cp_dbl2(location->x / pitch_x, -location->y / pitch_y);
}

double CDT_TifHead::dImageXCooToPixCol(double x) const { return x / pitch_x; }

// Multiplies by the reciprocal, so the last bits can differ from ImageLocToPixelCoo, which
// divides.
double CDT_TifHead::dImageYCooToPixRow(double y) const { return -(1.0 / pitch_y) * y; }

// Searches the table for the entry with the smallest squared distance. Without a colour map the
// answer is 0, which is also a valid index, so callers cannot tell the two apart by the result.
unsigned char CDT_TifHead::ucGetNearestPix(TIF_COLOR_TBL colour) const
{
    if (!color_map_flag) return 0;
    const uint32_t n = color_count < 256 ? color_count : 256;
    unsigned best = 0;
    uint64_t best_distance = UINT64_MAX;
    for (uint32_t k = 0; k < n; ++k) {
        // Squares of 16-bit differences: 64 bits hold their sum.
        const int64_t dr = int64_t{color_table[k].red} - colour.red;
        const int64_t dg = int64_t{color_table[k].green} - colour.green;
        const int64_t db = int64_t{color_table[k].blue} - colour.blue;
        // The largest sum is 3 * 65535 * 65535 = 12884508675, more than 32 bits hold.
        const uint64_t d = static_cast<uint64_t>(dr * dr + dg * dg + db * db);
        // Strictly less, so of equally near entries the lowest index wins.
        if (d < best_distance) best_distance = d, best = k;
    }
    return static_cast<unsigned char>(best);
}

unsigned char CDT_TifHead::ucGetMarinePix() const { return ucGetNearestPix({0, 65535, 65535}); }

unsigned char CDT_TifHead::ucGetWhitePix() const { return ucGetNearestPix({65535, 65535, 65535}); }

// Compares all 256 entries, not just the first color_count, so tables that differ only in their
// unused tail count as different. other must not be null.
short CDT_TifHead::sIdenticalColorTbl(const CDT_TifHead* other) const
{
    for (int k = 0; k < 256; ++k)
        if (!(color_table[k] == other->color_table[k])) return 0;
    return 1;
}
