// Node files (x,y,z per line) and triangle files (three node indices per line).
#include "zelcommon/node_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include "runtime/atomic_replace.h"
#include "tin/node_text.h"

namespace {

class NodeSink : public zel_internal::LineSink {
public:
    std::vector<Cp_dbl3> nodes;
    bool line(const char* b, const char* e) override
    {
        double v[3];
        const int n = zel_internal::parse_node_line(b, e, v);
        if (n < 2) return true;  // skipped, takes no index
        if (nodes.size() >= static_cast<size_t>(INT32_MAX)) return false;  // ids are 32 bits
        nodes.emplace_back(static_cast<int32_t>(nodes.size()), v[0], v[1], n >= 3 ? v[2] : 0.0);
        return true;
    }
};

class TriSink : public zel_internal::LineSink {
public:
    std::vector<Cp_dtri> tris;
    bool line(const char* b, const char* e) override
    {
        int32_t v[3];
        if (zel_internal::parse_tri_line(b, e, v) != 3) return true;
        if (tris.size() >= static_cast<size_t>(INT32_MAX)) return false;
        tris.emplace_back(static_cast<int32_t>(tris.size()), v[0], v[1], v[2]);
        return true;
    }
};

template <typename Point, typename ZOf>
bool save_nodes(const char* path, const std::vector<Point>& list, ZOf z_of)
{
    zel_internal::AtomicReplace out;
    if (!out.open(path)) return false;
    constexpr size_t kLineMax = 3 * zel_internal::kFixedMax + 3;
    for (const Point& p : list) {
        char* const start = out.reserve(kLineMax);
        char* q = zel_internal::format_fixed6(start, p.x);
        *q++ = ',';
        q = zel_internal::format_fixed6(q, p.y);
        *q++ = ',';
        q = zel_internal::format_fixed6(q, z_of(p));
        *q++ = '\n';
        out.commit_bytes(static_cast<size_t>(q - start));
    }
    return out.commit();
}

}  // namespace

bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes)
{
    NodeSink sink;
    // Reserve from the file size: node lines are rarely shorter than about 28 bytes.
    struct stat st;
    if (path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode))
        sink.nodes.reserve(static_cast<size_t>(st.st_size) / 28 + 1);
    if (!zel_internal::read_lines(path, &sink)) return false;
    nodes->swap(sink.nodes);
    return true;
}

bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl2>* nodes)
{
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
    TriSink sink;
    if (!zel_internal::read_lines(path, &sink)) return false;
    triangles->swap(sink.tris);
    return true;
}

bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles)
{
    zel_internal::AtomicReplace out;
    if (!out.open(path)) return false;
    for (const Cp_dtri& t : *triangles) {
        char* const start = out.reserve(40);
        char* q = zel_internal::format_int(start, t.node1);
        *q++ = ',';
        q = zel_internal::format_int(q, t.node2);
        *q++ = ',';
        q = zel_internal::format_int(q, t.node3);
        *q++ = '\n';
        out.commit_bytes(static_cast<size_t>(q - start));
    }
    return out.commit();
}
