// Node files (x,y,z per line) and triangle files (three node indices per line).
#include "zelcommon/node_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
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

class NodeSink : public internal::LineSink {
public:
    std::vector<Cp_dbl3> nodes;
    bool line(const char* b, const char* e) override
    {
        double v[3];
        const int n = internal::parse_node_line(b, e, v);
        if (n < 2) return true;                                            // skipped, takes no index
        if (nodes.size() >= static_cast<size_t>(INT32_MAX)) return false;  // ids are 32 bits
        nodes.emplace_back(static_cast<int32_t>(nodes.size()), v[0], v[1], n >= 3 ? v[2] : 0.0);
        return true;
    }
};

class TriSink : public internal::LineSink {
public:
    std::vector<Cp_dtri> tris;
    bool line(const char* b, const char* e) override
    {
        int32_t v[3];
        if (internal::parse_tri_line(b, e, v) != 3) return true;
        if (tris.size() >= static_cast<size_t>(INT32_MAX)) return false;
        tris.emplace_back(static_cast<int32_t>(tris.size()), v[0], v[1], v[2]);
        return true;
    }
};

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

bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes)
{
    if (!path || !nodes) return false;
    NodeSink sink;
    // Reserve from the file size: node lines are rarely shorter than about 28 bytes.
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) sink.nodes.reserve(static_cast<size_t>(st.st_size) / 28 + 1);
    if (!internal::read_lines(path, &sink)) return false;
    nodes->swap(sink.nodes);
    return true;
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
    if (!internal::read_lines(path, &sink)) return false;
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
