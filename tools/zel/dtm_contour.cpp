// zel dtm contour: contour lines of a lattice (or of the lattice of a TIN) as GeoJSON and DXF.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dtm_common.h"
#include "zelcommon/dxf.h"
#include "zelcommon/strings_matrix.h"

namespace zeldtm {
namespace {

// A LineString Feature per line with its level as "elev".
class GeoJsonWriter {
public:
    // The opening of the collection goes out at construction, so finish() has to follow even when
    // no line was traced; the result is then an empty but well-formed collection.
    explicit GeoJsonWriter(FILE* out) : out_(out) { put("{\"type\":\"FeatureCollection\",\"features\":[\n"); }
    void line(const ZelContourLine& l)
    {
        // The comma is written before every feature but the first, because JSON allows none after
        // the last and the number of lines is not known in advance.
        buf_.assign(first_ ? "" : ",\n");
        first_ = false;
        buf_.append("{\"type\":\"Feature\",\"properties\":{\"elev\":").append(num(l.level));
        buf_.append("},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[");
        // Runs one step past the last point so that a closed line can repeat its first one: three
        // points 0, 1, 2 are written as 0, 1, 2, 0. An open line leaves the loop at that extra
        // step.
        for (size_t i = 0; i <= l.count; ++i) {
            if (i == l.count && !l.closed) break;
            const size_t k = i == l.count ? 0 : i;  // a closed line ends where it began
            if (i) buf_.push_back(',');
            buf_.append("[").append(num(l.xy[2 * k])).append(",").append(num(l.xy[2 * k + 1])).append("]");
        }
        buf_.append("]}}");
        put(buf_);
    }
    void finish() { put("\n]}\n"); }

private:
    void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), out_); }
    FILE* out_;
    std::string buf_;
    bool first_ = true;
};

// An R12 drawing: the header, then a 3-D POLYLINE per line on layer CONTOUR, closed ones flagged.
class DxfWriter {
public:
    DxfWriter(FILE* out, const Cp_dbl3& min, const Cp_dbl3& max) : out_(out)
    {
        // The header takes the extent, so the bounds must be known before any line is traced.
        if (DXFWriteHeader(out, min, max) != 1) throw Failure{"cannot write the DXF header"};
        put("0\nSECTION\n2\nENTITIES\n");
    }
    void line(const ZelContourLine& l)
    {
        // Group 66 announces that vertices follow, and the 10/20/30 point is only a placeholder,
        // since each VERTEX carries its own position. The text stops after group code 70, whose
        // value the next statement supplies.
        buf_.assign("0\nPOLYLINE\n8\nCONTOUR\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n");
        // Bit 8 marks a 3-D polyline and bit 1 a closed one, hence 9 or 8. The flag closes the
        // ring, so the loop below does not repeat the first vertex as the GeoJSON writer does.
        buf_.append(l.closed ? "9\n" : "8\n");
        const std::string z = num(l.level);
        for (size_t i = 0; i < l.count; ++i)
            buf_.append("0\nVERTEX\n8\nCONTOUR\n10\n")
                .append(num(l.xy[2 * i]))
                .append("\n20\n")
                .append(num(l.xy[2 * i + 1]))
                .append("\n30\n")
                .append(z)
                .append("\n70\n32\n");
        buf_.append("0\nSEQEND\n8\nCONTOUR\n");
        put(buf_);
    }
    void finish() { put("0\nENDSEC\n0\nEOF\n"); }

private:
    void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), out_); }
    FILE* out_;
    std::string buf_;
};

}  // namespace

// Works in a fixed order: obtain a lattice and its height range, derive the levels, open the
// writers, trace every line into them, and only then commit the files. Bad arguments return the
// usage status before any source is touched; later failures go through guarded().
int run_contour(const std::vector<std::string>& args)
{
    double interval = 0, base = 0;
    std::string geojson, dxf;
    GridShape shape;
    std::vector<zelcli::Option> table = {
        zelcli::number("--interval", "S", 0, 1e300, &interval, "distance between levels (positive)"),
        zelcli::number("--base", "B", -1e300, 1e300, &base, "a level of the series (default 0)"),
        zelcli::text("--geojson", "OUT", &geojson, "write the lines as GeoJSON (default: to standard output)"),
        zelcli::text("--dxf", "OUT", &dxf, "write the lines as a DXF drawing"),
    };
    add_grid_options(&table, &shape);
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "contour", &a);
    if (why.empty() && a.positional.size() != 1) why = "contour needs one SOURCE";
    // Zero is both the default and within the option's range, so this one test catches an absent
    // --interval as well as an explicit 0.
    if (why.empty() && !(interval > 0)) why = "contour needs a positive --interval";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        const std::string& source = a.positional[0];
        const bool from_lattice = source_kind(source) == SourceKind::lattice;
        // Only a TIN has to be sampled; a lattice brings its own nodes, and the grid options play
        // no part for it.
        if (!from_lattice && !(shape.dx > 0)) throw Failure{"a TIN source needs --spacing for its lattice"};
        Lattice lattice;
        double lo = 0, hi = 0;
        int defined = 0;
        if (from_lattice) {
            const int rc = lattice.read(source.c_str());
            if (rc != 1) throw Failure{"cannot read the lattice " + zelcli::quoted(source) + ": " + code_text(rc)};
            defined = lattice.data_range(source.c_str(), &lo, &hi);
            if (defined < 0) throw Failure{"cannot read the heights of " + zelcli::quoted(source)};
        } else {
            // The TIN is needed only while the lattice is sampled, so it lives in this block and
            // is gone before tracing starts.
            Cp_tri_list tin;
            tin_of_source(source, &tin);
            grid_of_tin(tin, shape, &lattice);
            defined = matrix_range(lattice.values, lattice.rows, lattice.columns, &lo, &hi);
        }
        std::vector<double> levels;
        if (defined > 0) {
            // Called twice: without a buffer to learn the number of levels, then with one of
            // exactly that size. With no defined height, lo and hi mean nothing, so levels stays
            // empty.
            const int64_t n = pp_contour_vals(lo, hi, base, interval, nullptr, 0);
            levels.resize(static_cast<size_t>(n));
            pp_contour_vals(lo, hi, base, interval, levels.data(), n);
        }
        std::unique_ptr<Output> json_out, dxf_out;
        std::unique_ptr<GeoJsonWriter> json;
        std::unique_ptr<DxfWriter> drawing;
        // GeoJSON is produced when it is asked for or when no --dxf is given; --dxf alone
        // therefore puts no lines on standard output.
        if (!geojson.empty() || dxf.empty()) {
            FILE* f = stdout;
            if (!geojson.empty()) json_out = std::make_unique<Output>(geojson), f = json_out->stream();
            json = std::make_unique<GeoJsonWriter>(f);
        }
        if (!dxf.empty()) {
            dxf_out = std::make_unique<Output>(dxf);
            Cp_dbl2 emin(0, 0), emax(0, 0);
            lattice.data_extent(&emin, &emax);
            // The header's z bounds are the first and last levels, or 0 when there are none, as
            // front() and back() must not be called on an empty vector.
            const double zlo = levels.empty() ? 0 : levels.front(), zhi = levels.empty() ? 0 : levels.back();
            drawing = std::make_unique<DxfWriter>(dxf_out->stream(), Cp_dbl3(emin.x, emin.y, zlo),
                                                  Cp_dbl3(emax.x, emax.y, zhi));
        }
        const ZelContourSink sink = [&](const ZelContourLine& l) {
            if (json) json->line(l);
            if (drawing) drawing->line(l);
            return true;
        };
        const int n = static_cast<int>(levels.size());
        // A lattice file is traced by its path, while a sampled lattice exists only in memory and
        // hands over its rows through the callback, which copies one row of heights into the
        // tracer's buffer.
        const int rc = from_lattice
                           ? zel_trace_contours(source.c_str(), levels.data(), n, sink)
                           : zel_trace_contours(
                                 &lattice,
                                 [&](int row, double* out) {
                                     std::copy(lattice.values[row], lattice.values[row] + lattice.columns, out);
                                     return true;
                                 },
                                 levels.data(), n, sink);
        if (rc != 1) throw Failure{"contouring " + zelcli::quoted(source) + " failed: " + code_text(rc)};
        // The closing text must be in the streams before commit() renames them into place. A
        // failed trace has thrown by now, so neither target is replaced by a partial file.
        if (json) json->finish();
        if (drawing) drawing->finish();
        if (json_out) json_out->commit();
        if (dxf_out) dxf_out->commit();
        // Standard output has no commit step, so this flush is where buffered text that cannot be
        // written is noticed.
        if (!json_out && json && std::fflush(stdout) != 0) throw Failure{"cannot write the output"};
        return zelcli::kExitOk;
    });
}

}  // namespace zeldtm
