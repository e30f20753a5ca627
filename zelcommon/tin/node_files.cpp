// Node files (x,y,z per line) and triangle files (three node indices per line).
#include "zelcommon/node_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "tin/node_text.h"
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"

namespace {

// Lines are formatted straight into a large buffer that goes to the replacement file in blocks.
class BlockWriter {
public:
    explicit BlockWriter(const char* path) : file_(path), buf_(size_t{1} << 20), ok_(file_.stream() != nullptr) {}
    bool opened() const { return file_.stream() != nullptr; }
    char* reserve(size_t n)
    {
        if (buf_.size() - used_ < n) flush();
        return buf_.data() + used_;
    }
    void advance(size_t n) { used_ += n; }
    // False on any failure; the target then stays as it was.
    bool commit()
    {
        flush();
        return ok_ && file_.commit();
    }

private:
    void flush()
    {
        if (ok_ && used_ && std::fwrite(buf_.data(), 1, used_, file_.stream()) != used_) ok_ = false;
        used_ = 0;
    }
    zelsupport::ReplacingFile file_;
    std::vector<char> buf_;
    size_t used_ = 0;
    bool ok_;
};

// Nodes as the file format reads them, and what a program would want to know about the rest.
class NodeSink : public internal::LineSink {
public:
    explicit NodeSink(ZelNodeFileReport* report) : report_(report) {}
    std::vector<Cp_dbl3> nodes;
    void file_size(uint64_t bytes) override
    {
        // Node lines are rarely shorter than about 28 bytes; a guess too large for memory is no error.
        try {
            nodes.reserve(static_cast<size_t>(std::min<uint64_t>(bytes / 28 + 1, uint64_t{1} << 26)));
        } catch (const std::bad_alloc&) {
        }
    }
    bool line(const char* b, const char* e, std::string* error) override
    {
        ++line_;
        double v[3];
        bool clean;
        const int n = internal::parse_node_line(b, e, v, &clean);
        if (n < 2) {  // skipped, takes no index
            if (!internal::is_blank_line(b, e)) note(&report_->skipped, &report_->first_skipped);
            return true;
        }
        if (nodes.size() >= static_cast<size_t>(INT32_MAX)) {  // ids are 32 bits
            *error = "more than " + std::to_string(INT32_MAX) + " nodes";
            return false;
        }
        const double z = n >= 3 ? v[2] : 0.0;
        nodes.emplace_back(static_cast<int32_t>(nodes.size()), v[0], v[1], z);
        if (!clean) {
            note(&report_->unclean, &report_->first_unclean);
            const char* cr = static_cast<const char*>(std::memchr(b, '\r', static_cast<size_t>(e - b)));
            if (cr && !internal::is_blank_line(cr, e)) report_->carriage_returns_inside = true;
        }
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(z))
            note(&report_->not_finite, &report_->first_not_finite);
        return true;
    }

private:
    void note(int64_t* count, int64_t* first) const
    {
        if ((*count)++ == 0) *first = line_;
    }
    ZelNodeFileReport* report_;
    int64_t line_ = 0;
};

class TriSink : public internal::LineSink {
public:
    std::vector<Cp_dtri> tris;
    bool line(const char* b, const char* e, std::string* error) override
    {
        int32_t v[3];
        if (internal::parse_tri_line(b, e, v) != 3) return true;
        if (tris.size() >= static_cast<size_t>(INT32_MAX)) {
            *error = "more than " + std::to_string(INT32_MAX) + " triangles";
            return false;
        }
        tris.emplace_back(static_cast<int32_t>(tris.size()), v[0], v[1], v[2]);
        return true;
    }
};

// The reading of a whole file into a sink; false with *error set, also when memory runs out.
bool read_all(const char* path, internal::LineSink* sink, internal::LineReading* reading)
{
    try {
        return internal::read_lines(path, sink, reading);
    } catch (const std::bad_alloc&) {
        reading->error = "not enough memory after " + std::to_string(reading->lines) + " lines";
        return false;
    }
}

template <typename Point, typename ZOf>
bool save_nodes(const char* path, const std::vector<Point>& list, ZOf z_of)
{
    if (!path) return false;
    BlockWriter out(path);
    if (!out.opened()) return false;
    constexpr size_t kLineMax = 3 * zelsupport::kFixedMax + 3;
    for (const Point& p : list) {
        char* const start = out.reserve(kLineMax);
        char* q = zelsupport::format_fixed6(start, p.x);
        *q++ = ',';
        q = zelsupport::format_fixed6(q, p.y);
        *q++ = ',';
        q = zelsupport::format_fixed6(q, z_of(p));
        *q++ = '\n';
        out.advance(static_cast<size_t>(q - start));
    }
    return out.commit();
}

}  // namespace

bool bReadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes, ZelNodeFileReport* report)
{
    ZelNodeFileReport ignored;
    if (!report) report = &ignored;
    *report = ZelNodeFileReport();
    if (!path || !nodes) {
        report->error = std::strerror(EFAULT);
        return false;
    }
    NodeSink sink(report);
    internal::LineReading reading;
    const bool ok = read_all(path, &sink, &reading);
    report->lines = reading.lines;
    report->byte_order_mark = reading.byte_order_mark;
    report->utf16 = reading.utf16;
    report->error = reading.error;
    if (!ok) return false;
    nodes->swap(sink.nodes);
    return true;
}

bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes)
{
    return bReadNodeFile_TRI(path, nodes, nullptr);
}

bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl2>* nodes)
{
    if (!nodes) return false;
    std::vector<Cp_dbl3> spatial;
    if (!bLoadNodeFile_TRI(path, &spatial)) return false;
    return ConvertPntList(&spatial, nodes);
}

bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl3> nodes)
{
    return save_nodes(path, nodes, [](const Cp_dbl3& p) { return p.z; });
}

bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl2> nodes)
{
    return save_nodes(path, nodes, [](const Cp_dbl2&) { return 0.0; });
}

bool bLoadTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles)
{
    if (!path || !triangles) return false;
    TriSink sink;
    internal::LineReading reading;
    if (!read_all(path, &sink, &reading)) return false;
    triangles->swap(sink.tris);
    return true;
}

bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles)
{
    if (!path || !triangles) return false;
    BlockWriter out(path);
    if (!out.opened()) return false;
    for (const Cp_dtri& t : *triangles) {
        char* const start = out.reserve(40);
        char* q = zelsupport::format_int(start, t.node1);
        *q++ = ',';
        q = zelsupport::format_int(q, t.node2);
        *q++ = ',';
        q = zelsupport::format_int(q, t.node3);
        *q++ = '\n';
        out.advance(static_cast<size_t>(q - start));
    }
    return out.commit();
}
