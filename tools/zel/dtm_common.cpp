// zel dtm: numbers, sources, the TIN of a node file, lattice files.
#include "dtm_common.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "zelcommon/language.h"
#include "zelcommon/node_files.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/tin_driver.h"
#include "zelsupport/number_text.h"

namespace zeldtm {

// Supplies what the dtm operations share: number text, recognising and loading sources, and
// writing lattices. tin_of_source asks source_kind what a path is and then triangulates a node
// file or loads a data set into the caller's list. Problems are thrown as Failure with a finished
// message, and lack of memory as std::bad_alloc. Files are written through Output, which needs a
// commit as its last step. num gives the shortest text that reads back as the same double, which
// fits its buffer.
std::string num(double v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string fixed6(double v) { return zelsupport::fixed6(v); }

// The buffer starts empty, so a code that yields no message is shown as its number.
std::string code_text(int code)
{
    char text[ZEL_ERROR_MSG_SIZE] = "";
    zel_error_msg(code, text);
    return text[0] ? std::string(text) : "code " + std::to_string(code);
}

namespace {

bool is_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// An existing file is judged by its id, and one with none of the known ids counts as a text node
// file. Only if path is no regular file is ".nod" appended, so "site/a" finds the set whose nodes
// are in site/a.nod.
SourceKind source_kind(const std::string& path)
{
    if (is_file(path)) {
        const int id = pp_get_fileid(path.c_str());
        if (id == ZEL_FILEID_LATTICE_DTM) return SourceKind::lattice;
        if (id == ZEL_FILEID_GROUND_POINTS || id == ZEL_FILEID_IMAGE_POINTS) return SourceKind::data_set;
        return SourceKind::node_file;
    }
    if (is_file(path + ".nod")) return SourceKind::data_set;
    throw Failure{"no file " + zelcli::quoted(path)};
}

void tin_of_node_file(const std::string& path, Cp_tri_list* list, bool convex_hull)
{
    std::vector<Cp_dbl3> nodes;
    // Cleared so that the message cannot report an older error; EIO stands in when the loader
    // fails without setting errno.
    errno = 0;
    if (!bLoadNodeFile_TRI(path.c_str(), &nodes))
        throw Failure{"cannot read " + zelcli::quoted(path) + ": " + std::strerror(errno ? errno : EIO)};
    // Keeps the indices and counts below within int32_t.
    if (nodes.size() > static_cast<size_t>(INT32_MAX / 2)) throw Failure{"too many nodes in " + zelcli::quoted(path)};
    std::vector<Cp_dbl2> xy;
    xy.reserve(nodes.size());
    // The id is the node's index, the same one its 3-D point gets below, which ties the
    // triangulated positions to their heights.
    for (size_t i = 0; i < nodes.size(); ++i) xy.emplace_back(static_cast<int32_t>(i), nodes[i].x, nodes[i].y);
    std::vector<Cp_dtri> tris;
    ZelTinOptions options;
    options.convex_hull = convex_hull;
    ZelTinReport report;
    if (!bConstructTin_TRI(&xy, &tris, options, nullptr, &report))
        throw Failure{"no TIN of " + zelcli::quoted(path) + ": " + report.note};
    // Assigning a new vector gives the memory back before the arrays below are allocated; clear()
    // would keep it.
    xy = std::vector<Cp_dbl2>();

    // The old contents go only now, so a failed read or triangulation leaves the caller's list as
    // it was.
    list->release();
    list->points = static_cast<Cp_dbl3*>(std::malloc(nodes.size() * sizeof(Cp_dbl3)));
    list->triangles = static_cast<Cp_dtri*>(std::malloc(tris.size() * sizeof(Cp_dtri)));
    if (!list->points || !list->triangles) throw std::bad_alloc();
    for (size_t i = 0; i < nodes.size(); ++i)
        list->points[i] = Cp_dbl3(static_cast<int32_t>(i), nodes[i].x, nodes[i].y, nodes[i].z);
    list->point_count = static_cast<int32_t>(nodes.size());
    std::copy(tris.begin(), tris.end(), list->triangles);
    list->triangle_count = static_cast<int32_t>(tris.size());
    // Runs after the points, triangles and both counts are in place, as it works on the list
    // alone.
    if (dtm_set_tri_orientations(list) != 1) throw std::bad_alloc();
    list->kind = ZEL_DTM_TIN;
    list->extent();
}

StdoutToStderr::StdoutToStderr()
{
    // Text already buffered must reach the real standard output before the descriptor is switched.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr()
{
    // Pushes out buffered progress text while the descriptor still leads to standard error. If dup
    // failed in the constructor, nothing was switched and nothing is restored.
    std::fflush(stdout);
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
}

void load_data_set(const std::string& path, Cp_tri_list* list)
{
    int rc;
    {
        // Lives only for this block, so what the loader prints stays out of the results and
        // standard output is back before any error is thrown.
        const StdoutToStderr progress;
        // Only the node file's extension is dropped: a set's name may have dots of its own.
        const bool has_ext = path.size() > 4 && path.compare(path.size() - 4, 4, ".nod") == 0;
        rc = ReadAllocDtmData((has_ext ? path : path + ".nod").c_str(), list);
    }
    if (rc == ZEL_NO_MEMORY) throw std::bad_alloc();
    if (rc != 1) throw Failure{"cannot load the data set " + zelcli::quoted(path) + ": " + code_text(rc)};
}

// Without an argument at that index the file stays null and the name empty, which stands for
// standard input.
PositionInput open_positions(const std::vector<std::string>& positional, size_t at)
{
    PositionInput in;
    if (positional.size() <= at) return in;
    in.name = positional[at] + ": ";
    in.file.reset(std::fopen(positional[at].c_str(), "rb"));
    if (!in.file) throw Failure{"cannot open " + zelcli::quoted(positional[at])};
    return in;
}

void tin_of_source(const std::string& path, Cp_tri_list* list)
{
    switch (source_kind(path)) {
        case SourceKind::node_file:
            tin_of_node_file(path, list);
            return;
        case SourceKind::lattice:
            throw Failure{zelcli::quoted(path) + " is a lattice, not a TIN"};
        case SourceKind::data_set:
            load_data_set(path, list);
            return;
    }
}

Output::Output(const std::string& path) : path_(path), out_(path.c_str())
{
    if (!out_.stream())
        throw Failure{"cannot create " + zelcli::quoted(path) + ": " + std::strerror(errno ? errno : EIO)};
    // setvbuf must come before the first write to the stream. The null buffer lets the library
    // allocate the 1 MiB itself.
    std::setvbuf(out_.stream(), nullptr, _IOFBF, 1 << 20);
}

void Output::commit()
{
    if (!out_.commit()) throw Failure{"cannot write " + zelcli::quoted(path_)};
}

// Writes the header, then the rows from 0 upwards. An error on the way throws before commit is
// reached.
void write_lattice(const std::string& path, Cp_lattice_head* head)
{
    Output out(path);
    if (head->write(out.stream()) != 1) throw Failure{"cannot write " + zelcli::quoted(path)};
    for (int r = 0; r < head->rows; ++r)
        if (head->write_row(out.stream(), r) != 1) throw Failure{"cannot write " + zelcli::quoted(path)};
    out.commit();
}

}  // namespace zeldtm
