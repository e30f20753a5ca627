// zel dtm export and import: a lattice as a float64 GeoTIFF or ENVI raster, whose pixels are centred
// on the nodes (the raster's origin half a cell before node (0, 0)), and an ENVI raster as a lattice.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dtm_common.h"
#include "envi_header.h"
#include "file_names.h"
#include "tiff_writer.h"
#include "zelsupport/byte_order.h"
#include "zelsupport/number_text.h"

namespace zeldtm {
namespace {

// Edge of a square tile in pixels; TIFF wants tile sides in multiples of 16. It is also the number
// of raster rows export_tiff holds at once.
constexpr uint32_t kTile = 256;

// How the raster's pixels (x east, y south) map onto the lattice's nodes: columns east or west, rows
// south or north. Lattices turned any other way have no north-up raster.
struct Orientation {
    // A set flag means the lattice stores that axis against the raster's order, so raster_row has
    // to turn it round.
    bool flip_columns = false, flip_rows = false;
    zelgeo::Georef georef;
};

// Decides from the lattice's axes how to reorder it into north-up order, and places the raster's
// north-west corner. Throws for columns that run neither east nor west, since flipping alone
// cannot straighten those.
Orientation orientation_of(const Cp_lattice_head& h)
{
    Orientation o;
    if (std::fabs(h.sin_theta) > 1e-12)
        throw Failure{"the lattice's columns do not run east or west: it has no north-up raster"};
    o.flip_columns = h.cos_theta < 0;
    // The cross product of the column direction with the vector from the origin to the row point,
    // positive when rows lie to the left. Columns east with a row point to the north give side > 0
    // and flip_rows true; columns west with one to the south also give side > 0, but flip_rows is
    // false.
    const double side = h.cos_theta * (h.row_y - h.origin_y) - h.sin_theta * (h.row_x - h.origin_x);
    // Rows run north when they lie left of columns running east, or right of columns running west.
    o.flip_rows = (side > 0) != o.flip_columns;
    // The node diagonally opposite the origin, whichever way the axes run. With origin x 100, 5
    // columns and dx 10, far_x is 140 for columns east and 60 for columns west.
    const double far_x = h.origin_x + (o.flip_columns ? -1 : 1) * (h.columns - 1) * h.dx;
    const double far_y = h.origin_y + (o.flip_rows ? 1 : -1) * (h.rows - 1) * h.dy;
    o.georef.known = true;
    // The smaller x and the larger y give the north-west node, and half a cell outwards gives the
    // pixel's outer corner. In the example above that is 95 for columns east and 55 for columns
    // west.
    o.georef.origin_x = std::min(h.origin_x, far_x) - h.dx / 2;
    o.georef.origin_y = std::max(h.origin_y, far_y) + h.dy / 2;
    o.georef.pixel_x = h.dx;
    o.georef.pixel_y = h.dy;
    return o;
}

// Raster row j (from the north) as the lattice stores it, west to east.
void raster_row(const Cp_lattice_head& h, FILE* fp, const Orientation& o, int j, double* out)
{
    // With 4 rows running north, raster row 0 is lattice row 3. The message below names the
    // lattice's row, not the raster's.
    const int r = o.flip_rows ? h.rows - 1 - j : j;
    if (h.read_row(fp, r, out) != 1) throw Failure{"cannot read row " + std::to_string(r) + " of the lattice"};
    if (o.flip_columns) std::reverse(out, out + h.columns);
}

// Goes through the lattice in bands of kTile rows, so memory grows with the width of the lattice
// and not with its height.
void export_tiff(const Cp_lattice_head& h, FILE* fp, const Orientation& o, const std::string& path)
{
    zelgeo::TiffLayout layout;
    layout.width = static_cast<uint32_t>(h.columns);
    layout.height = static_cast<uint32_t>(h.rows);
    layout.tile = kTile;
    layout.bits = 64;
    layout.floating = true;
    layout.nodata = "-99999999";
    layout.georef = o.georef;
    zelgeo::TiledTiffWriter w;
    std::string why = w.create(path, layout);
    if (!why.empty()) throw Failure{why};
    std::vector<double> rows(static_cast<size_t>(kTile) * static_cast<size_t>(h.columns));
    std::vector<unsigned char> tile(static_cast<size_t>(w.tile_bytes()));
    for (uint32_t tr = 0; tr < w.tiles_down(); ++tr) {
        // The last band may be short: 600 rows make three bands, the third starting at 512 with n
        // = 88.
        const int first = static_cast<int>(tr * kTile), n = std::min<int>(kTile, h.rows - first);
        for (int i = 0; i < n; ++i) raster_row(h, fp, o, first + i, rows.data() + static_cast<size_t>(i) * h.columns);
        for (uint32_t tc = 0; tc < w.tiles_across(); ++tc) {
            // Every tile is written at full size, so pixels past the lattice are filled with
            // ZEL_UNSET. The test on y keeps out rows left in the buffer by the previous band, and
            // the test on c stops a read from running on into the next row.
            for (uint32_t y = 0; y < kTile; ++y)
                for (uint32_t x = 0; x < kTile; ++x) {
                    const uint32_t c = tc * kTile + x;
                    const double v = static_cast<int>(y) < n && c < layout.width
                                         ? rows[static_cast<size_t>(y) * h.columns + c]
                                         : ZEL_UNSET;
                    zelsupport::encode_little(v, tile.data() + 8 * (static_cast<size_t>(y) * kTile + x));
                }
            if (!(why = w.write_tile(tr, tc, tile.data())).empty()) throw Failure{why};
        }
    }
    // Commits only after the last tile; any earlier failure throws before this point.
    if (!(why = w.commit()).empty()) throw Failure{why};
}

// Writes one row at a time from north to south, then the text header beside the raster.
void export_envi(const Cp_lattice_head& h, FILE* fp, const Orientation& o, const std::string& path)
{
    zelgeo::EnviHeader e;
    e.samples = h.columns;
    e.lines = h.rows;
    e.bands = 1;
    // Type 5 is a 64-bit float and byte order 0 little-endian; both must stay in step with the
    // 8-byte encode_little calls below.
    e.data_type = 5;
    e.byte_order = 0;
    // The ignore line lets run_import recognise missing heights and turn them back into ZEL_UNSET.
    std::string header = zelgeo::envi_header_text(e, o.georef, "Arbitrary") + "data ignore value = -99999999\n";
    Output out(path);
    std::vector<double> row(static_cast<size_t>(h.columns));
    std::vector<unsigned char> bytes(row.size() * 8);
    for (int j = 0; j < h.rows; ++j) {
        raster_row(h, fp, o, j, row.data());
        for (size_t c = 0; c < row.size(); ++c) zelsupport::encode_little(row[c], bytes.data() + 8 * c);
        if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
            throw Failure{"cannot write " + zelcli::quoted(path)};
    }
    // The raster is put in place before its header is written, so a failure while writing rows
    // leaves an existing header untouched.
    out.commit();
    const std::string hdr = zelgeo::envi_header_path(path);
    if (!zelsupport::write_file_atomically(hdr, header)) throw Failure{"cannot write " + zelcli::quoted(hdr)};
}

// Widens one stored sample to double. Type 1 is a single byte, so order does not matter there.
// Every type not listed is read as 8 bytes, so p must have that many for it.
double sample_of(const unsigned char* p, int data_type, zelsupport::ByteOrder order)
{
    switch (data_type) {
        case 1:
            return *p;
        case 12:
            return zelsupport::decode<uint16_t>(p, order);
        case 4:
            return zelsupport::decode<float>(p, order);
        default:
            return zelsupport::decode<double>(p, order);
    }
}

}  // namespace

// The extension of the output picks the format. The length and orientation of the lattice are
// checked before either exporter creates a file.
int run_export(const std::vector<std::string>& args)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {}, "export", &a);
    if (why.empty() && a.positional.size() != 2) why = "export needs LATTICE and OUT.tif or OUT.raw";
    if (why.empty() && !zelgeo::names_tiff(a.positional[1]) && !zelgeo::names_envi_raster(a.positional[1]))
        why = "export writes .tif, .tiff, .raw or .img files, not " + zelcli::quoted(a.positional[1]);
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        const std::string& in = a.positional[0];
        const std::string& out = a.positional[1];
        Lattice h;
        const int rc = h.read(in.c_str());
        if (rc != 1) throw Failure{"cannot read the lattice " + zelcli::quoted(in) + ": " + code_text(rc)};
        if (zel_lattice_in_file(&h, in.c_str()) != 1) throw Failure{zelcli::quoted(in) + " is shorter than its grid"};
        const Orientation o = orientation_of(h);
        const File fp(std::fopen(in.c_str(), "rb"));
        if (!fp) throw Failure{"cannot open " + zelcli::quoted(in)};
        if (zelgeo::names_tiff(out))
            export_tiff(h, fp.get(), o, out);
        else
            export_envi(h, fp.get(), o, out);
        return zelcli::kExitOk;
    });
}

// Turns a one-band, unrotated ENVI raster into a lattice, row by row, with raster row r becoming
// lattice row r.
int run_import(const std::vector<std::string>& args)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {}, "import", &a);
    if (why.empty() && a.positional.size() != 2) why = "import needs IN.raw and OUT.plt";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        const std::string& in = a.positional[0];
        zelgeo::EnviHeader e;
        std::string why = zelgeo::read_envi_header(zelgeo::envi_header_path(in), &e, zelgeo::EnviSamples::floating_too);
        if (!why.empty()) throw Failure{why};
        if (e.bands != 1)
            throw Failure{zelcli::quoted(in) + " has " + std::to_string(e.bands) + " bands, a lattice one"};
        if (e.has_map_info && e.map_info.rotation != 0)
            throw Failure{zelcli::quoted(in) + " is turned: no lattice of it"};
        const zelgeo::Georef g = zelgeo::georef_of(e);
        // Without map information the pixels become unit cells, with node (0, 0) at 0,0 and rows
        // running to negative y.
        const double dx = g.known ? g.pixel_x : 1, dy = g.known ? g.pixel_y : 1;
        // Written as a negation so that a NaN size is refused too.
        if (!(dx > 0 && dy > 0)) throw Failure{zelcli::quoted(in) + " has no positive pixel size"};
        // Moves from the corner of the first pixel to its centre, the reverse of the half-cell
        // step in orientation_of: corner 95 with pixel size 10 gives node x 100.
        const double x0 = g.known ? g.origin_x + dx / 2 : 0, y0 = g.known ? g.origin_y - dy / 2 : 0;
        bool has_ignore = false;
        double ignore = 0;
        // If the field is not a number, has_ignore stays false and no value is treated as missing
        // on its account.
        if (const auto it = e.fields.find("data ignore value"); it != e.fields.end())
            has_ignore = zelcli::parse_number(it->second, &ignore);

        Lattice h;
        // The second point lies one unit east of the origin and the third one unit south, so
        // columns run east and rows south as in the raster, and no flipping is needed.
        h.set(x0, y0, x0 + 1, y0, x0, y0 - 1, dx, dy, static_cast<int>(e.samples), static_cast<int>(e.lines));
        const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw Failure{"cannot open " + zelcli::quoted(in) + ": " + std::strerror(errno)};
        const zelsupport::ByteOrder order = e.byte_order ? zelsupport::ByteOrder::big : zelsupport::ByteOrder::little;
        // Bytes in one raster row: 100 samples of type 12 at 2 bytes each make 200.
        const size_t sb = static_cast<size_t>(e.sample_bytes()), line = sb * static_cast<size_t>(e.samples);
        std::vector<unsigned char> bytes(line);
        std::vector<double> row(static_cast<size_t>(e.samples));
        // The descriptor is a plain int with no owner, so the catch block closes it before passing
        // the exception on.
        try {
            Output out(a.positional[1]);
            if (h.write(out.stream()) != 1) throw Failure{"cannot write " + zelcli::quoted(a.positional[1])};
            for (int r = 0; r < h.rows; ++r) {
                // The product is formed in 64 bits, because rows of a large raster can start
                // beyond what an int holds.
                const off_t at =
                    static_cast<off_t>(e.header_offset + static_cast<int64_t>(r) * static_cast<int64_t>(line));
                // pread may return fewer bytes than asked for, so it is repeated until the row is
                // full. End of file or an error stops the import before the commit.
                for (size_t got = 0; got < line;) {
                    const ssize_t n = ::pread(fd, bytes.data() + got, line - got, at + static_cast<off_t>(got));
                    if (n <= 0) throw Failure{zelcli::quoted(in) + " ends before row " + std::to_string(r)};
                    got += static_cast<size_t>(n);
                }
                for (size_t c = 0; c < row.size(); ++c) {
                    const double v = sample_of(bytes.data() + c * sb, e.data_type, order);
                    // NaN equals nothing, itself included, so it needs its own test and becomes
                    // unset even when no ignore value is given.
                    row[c] = (has_ignore && v == ignore) || std::isnan(v) ? ZEL_UNSET : v;
                }
                if (h.write_row(out.stream(), r, row.data()) != 1)
                    throw Failure{"cannot write " + zelcli::quoted(a.positional[1])};
            }
            out.commit();
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        return zelcli::kExitOk;
    });
}

}  // namespace zeldtm
