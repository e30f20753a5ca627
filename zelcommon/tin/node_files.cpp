// Node files (x,y,z per line) and triangle files (three node indices per line).
#include "zelcommon/node_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "tin/node_text.h"
#include "tin/scalable/scalable_parallel.h"
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"

namespace {

// Lines formatted block by block on several threads and written in order to the replacement
// file: the same bytes as formatting them one after another. format(out, item) writes one line
// of at most line_max bytes and returns its end.
template <typename Item, typename Format>
bool write_lines(const char* path, const std::vector<Item>& items, size_t line_max, Format format,
                 const ZelFileProgress& progress)
{
    if (!path) return false;
    // Each return before commit() abandons the replacement, so a failed or cancelled write leaves
    // whatever stood at path as it was.
    zelsupport::ReplacingFile file(path);
    if (!file.stream()) return false;
    const size_t n = items.size();
    constexpr size_t kBlock = size_t{1} << 16;  // lines
    const int threads = zel_scalable::ThreadsFor(n);
    // One text buffer per thread, reused from round to round, so memory grows with the thread
    // count and not with the length of the list.
    std::vector<std::vector<char>> text(static_cast<size_t>(threads));
    std::vector<size_t> used(static_cast<size_t>(threads));
    std::atomic<bool> no_memory{false};
    auto format_block = [&](size_t k, size_t b, size_t e) {
        std::vector<char>& buf = text[k];
        size_t at = 0;
        try {
            for (size_t i = b; i < e; ++i) {
                // At least line_max free bytes must remain before each format call, because format
                // writes without a bounds check. An empty buffer starts at line_max plus 1 MiB;
                // later growth at least doubles it, so resizes stay rare.
                if (buf.size() - at < line_max) buf.resize(std::max(2 * buf.size(), at + line_max + (size_t{1} << 20)));
                at = static_cast<size_t>(format(buf.data() + at, items[i]) - buf.data());
            }
        } catch (const std::bad_alloc&) {
            // The exception must not leave the worker, so it becomes a flag that the calling
            // thread turns into ENOMEM after the round.
            no_memory = true;
        }
        used[k] = at;
    };
    // One round formats up to `threads` blocks side by side and then writes them. An empty list
    // skips the loop and still commits an empty file.
    for (size_t g = 0; g < n; g += kBlock * static_cast<size_t>(threads)) {
        const auto parts = static_cast<int>(std::min<size_t>(threads, (n - g + kBlock - 1) / kBlock));
        zel_scalable::RunParts(parts, [&](int k) {
            const size_t b = g + static_cast<size_t>(k) * kBlock;
            format_block(static_cast<size_t>(k), b, std::min(n, b + kBlock));
        });
        // Checked before anything of this round is written, since a block that ran out of memory
        // holds only part of its lines.
        if (no_memory) {
            errno = ENOMEM;
            return false;
        }
        // Writing happens here on the calling thread in block order, which keeps the lines in list
        // order however the workers finished.
        for (int k = 0; k < parts; ++k) {
            // Reports the lines already handed to the stream, before the next block goes out. For
            // 200000 items the calls carry 0, 65536, 131072 and 196608, then the final 200000
            // below.
            if (progress && !progress(g + static_cast<size_t>(k) * kBlock, n)) {
                errno = ECANCELED;
                return false;
            }
            const size_t bytes = used[static_cast<size_t>(k)];
            if (std::fwrite(text[static_cast<size_t>(k)].data(), 1, bytes, file.stream()) != bytes) return false;
        }
    }
    // The last call comes before commit(), so even a refusal at 100 percent keeps the old file.
    // For an empty list it is the only call.
    if (progress && !progress(n, n)) {
        errno = ECANCELED;
        return false;
    }
    return file.commit();
}

// What the node lines of a stretch of the file gave: its nodes (ids from 0) and what a program
// would want to know about the rest, line numbers counted from the stretch's first line (1).
struct NodeTally {
    std::vector<Cp_dbl3> nodes;
    int64_t lines = 0;
    // Each first_ field is a line number counted from 1 and stays 0 while its count is 0. Blank
    // lines are not counted as skipped.
    int64_t skipped = 0, first_skipped = 0;
    // Unclean lines did give a node, but the parser found more than plain numbers in them.
    int64_t unclean = 0, first_unclean = 0;
    int64_t not_finite = 0, first_not_finite = 0;
    int64_t overlong = 0;  // the first line longer than kMaxLineBytes, 0: none
    bool carriage_returns_inside = false;

    // Keeps the capacity of the node vector, so a tally reused for the next run of lines seldom
    // allocates.
    void clear()
    {
        nodes.clear();
        lines = skipped = first_skipped = unclean = first_unclean = not_finite = first_not_finite = overlong = 0;
        carriage_returns_inside = false;
    }
    static void note(int64_t* count, int64_t* first, int64_t line)
    {
        // Only the first event stores its line. Lines arrive in ascending order, so that is the
        // lowest one.
        if ((*count)++ == 0) *first = line;
    }
    // One line [b, e) without its line feed, line number `lines` (counted already).
    void take(const char* b, const char* e)
    {
        // Holds a z only if the parser reports three or more fields, hence the test of n before
        // v[2] is read.
        double v[3];
        bool clean;
        const int n = internal::parse_node_line(b, e, v, &clean);
        if (n < 2) {  // skipped, takes no index
            if (!internal::is_blank_line(b, e)) note(&skipped, &first_skipped, lines);
            return;
        }
        const double z = n >= 3 ? v[2] : 0.0;
        // The id is the position within this stretch only; NodeSink::join renumbers it once the
        // nodes before it are known.
        nodes.emplace_back(static_cast<int32_t>(nodes.size()), v[0], v[1], z);
        if (!clean) {
            note(&unclean, &first_unclean, lines);
            const char* cr = static_cast<const char*>(std::memchr(b, '\r', static_cast<size_t>(e - b)));
            // A carriage return followed by nothing but blanks belongs to a CR LF ending. One with
            // text after it, as in "1,2,3\r4,5,6", means several lines were run together.
            if (cr && !internal::is_blank_line(cr, e)) carriage_returns_inside = true;
        }
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(z))
            note(&not_finite, &first_not_finite, lines);
    }
    // The whole lines of [b, e), up to the first that is too long.
    void take_lines(const char* b, const char* e)
    {
        while (b < e) {
            const auto* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(e - b)));
            // The last line of the file may lack its line feed; it then ends at e.
            if (!nl) nl = e;
            ++lines;
            // A line of exactly kMaxLineBytes passes. An overlong one is already counted in
            // `lines` but gives no node, and the rest of the stretch is left unread.
            if (static_cast<size_t>(nl - b) > internal::kMaxLineBytes) {
                overlong = lines;
                return;
            }
            take(b, nl);
            b = nl + 1;
        }
    }
};

// Nodes as the file format reads them. A run of lines is cut into stretches at line feeds,
// parsed on several threads and joined in file order: the same nodes and report as reading
// the lines one after another.
class NodeSink : public internal::LineSink {
public:
    // The report is borrowed: it must not be null and must outlive the sink, as join writes to it
    // directly.
    explicit NodeSink(ZelNodeFileReport* report) : report_(report) {}
    std::vector<Cp_dbl3> nodes;
    void file_size(uint64_t bytes) override
    {
        // Node lines are rarely shorter than about 28 bytes; a guess too large for memory is no error.
        try {
            // Reserves one node per 28 bytes, at most 2^26 nodes, so a huge size cannot claim
            // memory without limit. A file of 2800000 bytes reserves 100001.
            nodes.reserve(static_cast<size_t>(std::min<uint64_t>(bytes / 28 + 1, uint64_t{1} << 26)));
        } catch (const std::bad_alloc&) {
        }
        threads_ = zel_scalable::ThreadsFor(static_cast<size_t>(bytes / 28));
    }
    bool line(const char* b, const char* e, std::string* error) override
    {
        NodeTally& t = stretches_[0];
        t.clear();
        // take() does not count lines itself, so the single line is numbered 1 here and join moves
        // it to its place in the file.
        t.lines = 1;
        t.take(b, e);
        return join(t, line_ + 1, error);
    }
    bool lines(const char* b, const char* e, int64_t first_line, int64_t* count, std::string* error) override
    {
        // Stretches of at least 64 KiB: below that, handing them over costs more than it saves.
        const size_t bytes = static_cast<size_t>(e - b);
        // One stretch per full 64 KiB, at least one and at most threads_: 200 KiB gives 3
        // stretches if that many threads are allowed.
        const auto parts = static_cast<int>(std::clamp<size_t>(bytes >> 16, 1, static_cast<size_t>(threads_)));
        // Must happen before the workers start, since they hold references into stretches_ that a
        // resize would invalidate.
        if (stretches_.size() < static_cast<size_t>(parts)) stretches_.resize(static_cast<size_t>(parts));
        std::vector<const char*> cut(static_cast<size_t>(parts) + 1, e);
        cut[0] = b;
        for (int k = 1; k < parts; ++k) {
            // Aims at equal shares, but never before the previous cut. When one line spans several
            // shares, the later cuts coincide or reach e, and the stretches between them are
            // empty.
            const char* from = std::max(cut[static_cast<size_t>(k) - 1], b + bytes * static_cast<size_t>(k) / parts);
            const auto* nl = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(e - from)));
            // Cutting just behind a line feed puts each line wholly into one stretch.
            cut[static_cast<size_t>(k)] = nl ? nl + 1 : e;
        }
        std::atomic<bool> no_memory{false};
        auto parse = [&](int k) {
            NodeTally& t = stretches_[static_cast<size_t>(k)];
            t.clear();
            try {
                t.take_lines(cut[static_cast<size_t>(k)], cut[static_cast<size_t>(k) + 1]);
            } catch (const std::bad_alloc&) {
                no_memory = true;
            }
        };
        if (parts == 1)
            parse(0);
        else
            zel_scalable::RunParts(parts, parse);
        // Thrown again on the calling thread, where read_all turns it into an error text.
        if (no_memory) throw std::bad_alloc();
        *count = 0;
        for (int k = 0; k < parts; ++k) {
            const NodeTally& t = stretches_[static_cast<size_t>(k)];
            *count += t.lines;
            // *count already includes this stretch, so its lines are taken off again. With
            // first_line 1 and stretches of 100 and 80 lines, the second starts at 1 + 180 - 80 =
            // 101.
            if (!join(t, first_line + *count - t.lines, error)) return false;
        }
        return true;
    }

private:
    // Appends a stretch whose first line is line `first`.
    bool join(const NodeTally& t, int64_t first, std::string* error)
    {
        const int64_t offset = first - 1;
        line_ = offset + t.lines;
        auto note = [offset](int64_t* count, int64_t* at, int64_t n, int64_t first_here) {
            // Stretches are joined in file order, so the first one with an event fixes the line
            // number and later ones only add to the count.
            if (n > 0 && *count == 0) *at = offset + first_here;
            *count += n;
        };
        note(&report_->skipped, &report_->first_skipped, t.skipped, t.first_skipped);
        note(&report_->unclean, &report_->first_unclean, t.unclean, t.first_unclean);
        note(&report_->not_finite, &report_->first_not_finite, t.not_finite, t.first_not_finite);
        report_->carriage_returns_inside |= t.carriage_returns_inside;
        // Tested before anything is appended, so the renumbering below cannot overflow an id.
        if (nodes.size() + t.nodes.size() > static_cast<size_t>(INT32_MAX)) {  // ids are 32 bits
            *error = "more than " + std::to_string(INT32_MAX) + " nodes";
            return false;
        }
        const size_t base = nodes.size();
        nodes.insert(nodes.end(), t.nodes.begin(), t.nodes.end());
        for (size_t i = base; i < nodes.size(); ++i) nodes[i].id = static_cast<int32_t>(i);
        // Comes last so that the nodes and counts from the lines before the overlong one are still
        // taken in. Joining then stops and the whole read fails.
        if (t.overlong > 0) {
            *error = internal::line_too_long(offset + t.overlong);
            return false;
        }
        return true;
    }

    ZelNodeFileReport* report_;
    // Number of the last line joined; line() continues from it.
    int64_t line_ = 0;
    int threads_ = 1;
    // Starts with one element because line() uses stretches_[0] without resizing.
    std::vector<NodeTally> stretches_ = std::vector<NodeTally>(1);
};

// Collects triangles one line at a time on the calling thread. Lines without exactly three fields
// are passed over silently and take no id, so ids stay consecutive.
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
bool read_all(const char* path, internal::LineSink* sink, internal::LineReading* reading,
              const ZelFileProgress& progress = nullptr)
{
    try {
        return internal::read_lines(path, sink, reading, progress);
    } catch (const std::bad_alloc&) {
        reading->error = "not enough memory after " + std::to_string(reading->lines) + " lines";
        return false;
    }
}

// Shared by the spatial and planar writers, which differ only in z_of. Ids are not written; a
// reader numbers the nodes anew by line.
template <typename Point, typename ZOf>
bool save_nodes(const char* path, const std::vector<Point>& list, ZOf z_of)
{
    // The bound is three numbers of at most kFixedMax bytes, two commas and the line feed.
    return write_lines(
        path, list, 3 * zelsupport::kFixedMax + 3,
        [&](char* q, const Point& p) {
            q = zelsupport::format_fixed6(q, p.x);
            *q++ = ',';
            q = zelsupport::format_fixed6(q, p.y);
            *q++ = ',';
            q = zelsupport::format_fixed6(q, z_of(p));
            *q++ = '\n';
            return q;
        },
        nullptr);
}

}  // namespace

bool bReadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes, ZelNodeFileReport* report)
{
    return bReadNodeFile_TRI(path, nodes, report, nullptr);
}

bool bReadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes, ZelNodeFileReport* report,
                       const ZelFileProgress& progress)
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
    const bool ok = read_all(path, &sink, &reading, progress);
    // Copied on failure too, so the caller can see how far the read got and why it stopped. The
    // sink has already filled in the skipped, unclean and not finite counts.
    report->lines = reading.lines;
    report->cancelled = reading.cancelled;
    report->byte_order_mark = reading.byte_order_mark;
    report->utf16 = reading.utf16;
    report->error = reading.error;
    if (!ok) return false;
    // The caller's list changes only after a complete read, and then as a whole; its old nodes are
    // freed with the sink.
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
    // Goes through a full spatial read, so the line rules and ids are the same and only z is
    // dropped.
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
    return bSaveTriFile_TRI(path, triangles, nullptr);
}

bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles, const ZelFileProgress& progress)
{
    if (!path || !triangles) return false;
    // 40 bytes cover the longest line: three numbers of 11 characters such as -2147483648, two
    // commas and a line feed make 36.
    return write_lines(
        path, *triangles, 40,
        [](char* q, const Cp_dtri& t) {
            q = zelsupport::format_int(q, t.node1);
            *q++ = ',';
            q = zelsupport::format_int(q, t.node2);
            *q++ = ',';
            q = zelsupport::format_int(q, t.node3);
            *q++ = '\n';
            return q;
        },
        progress);
}
