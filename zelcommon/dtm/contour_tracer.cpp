// The contour tracer: bands of cell rows traced on several threads, stitched in band order on the
// caller's thread, which hands every finished line to the sink. The band height is fixed, so the
// lines (and their order) are the same whatever the number of threads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dtm/contour_band.h"
#include "dtm/lattice_frame.h"
#include "dtm/lattice_value_block.h"
#include "dtm/rice_planting.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

using internal::BandResult;
using internal::ChainPool;
using internal::EndKind;

// Neighbouring bands share a node row: 100 node rows have 99 cell rows, giving bands over node
// rows 0 to 64 and 64 to 99.
constexpr int kBandCells = 64;  // cell rows per band
// Returned when the sink answers false; it passes through run_bands to the caller as the result.
constexpr int kStopped = 2;

// Joins the bands' open chains across their boundaries and emits what finishes.
class Stitcher {
public:
    // The levels and the sink are kept by pointer and reference, so both must outlive the
    // stitcher.
    Stitcher(const double* levels, const ZelContourSink& sink) : levels_(levels), sink_(sink) {}

    int add(BandResult* band)
    {
        if (band->status != ZEL_OK) return band->status;
        for (const internal::FinishedLine& l : band->finished)
            if (!emit(l.level, l.closed, l.xy)) return kStopped;
        // Bottom ends are collected apart from frontier_, because a key holds level and column but
        // no row. A line crossing the band straight down has the same key at its top and its
        // bottom.
        std::unordered_map<int64_t, int32_t> below;
        for (int32_t id : band->open) {
            internal::Chain& from = band->pool.chain(id);
            const int32_t nid = pool_.create(from.level);
            // This reference holds only until the next create, which may move the pool's records.
            internal::Chain& to = pool_.chain(nid);
            to.front = std::move(from.front);
            to.back = std::move(from.back);
            int32_t tops[2], ntops = 0;
            for (int side = 0; side < 2; ++side) {
                const internal::ChainEnd e = from.end[side];
                if (e.kind != EndKind::top && e.kind != EndKind::bottom) continue;
                const int32_t s = pool_.open_slot(nid, side);
                pool_.chain(nid).end[side].kind = e.kind;
                pool_.chain(nid).end[side].key = e.key;
                if (e.kind == EndKind::top)
                    tops[ntops++] = s;
                else
                    below[e.key] = s;
            }
            // Tops are joined only after both ends of the chain have slots. Joining the first may
            // merge the chain into another or turn it round, and the second is then still found
            // through its slot, as are the ends stored in below.
            for (int i = 0; i < ntops; ++i)
                if (!join_above(tops[i])) return kStopped;
        }
        // Crossings the band above ended on but this band did not continue.
        std::vector<std::pair<int64_t, int32_t>> left(frontier_.begin(), frontier_.end());
        // Sorting by key fixes the order in which these lines are emitted; the hash map's own
        // order is unspecified.
        std::sort(left.begin(), left.end());
        for (const auto& [key, slot] : left)
            if (!kill(slot)) return kStopped;
        frontier_ = std::move(below);
        return ZEL_OK;
    }

private:
    bool join_above(int32_t slot)
    {
        const internal::SlotRef r = pool_.slot(slot);
        const int64_t key = pool_.chain(r.chain).end[r.side].key;
        const auto it = frontier_.find(key);
        // The band above has no end at this crossing, so this end can never be continued.
        if (it == frontier_.end()) return kill(slot);
        const int32_t other = it->second;
        frontier_.erase(it);
        const internal::SlotRef o = pool_.slot(other);
        // The slots are freed before the join, which consumes both ends; otherwise they would keep
        // pointing at ends that no longer exist.
        pool_.free_slot(slot);
        pool_.free_slot(other);
        // If both ends belong to one chain, the join closes it, which is how a ring spanning
        // several bands is completed.
        const int32_t id = pool_.join(r.chain, r.side, o.chain, o.side, true);
        return !pool_.finished(id) || finish(id);
    }

    bool kill(int32_t slot)
    {
        // The slot is read before it is freed, since freeing clears its chain and side.
        const internal::SlotRef r = pool_.slot(slot);
        pool_.free_slot(slot);
        pool_.chain(r.chain).end[r.side] = internal::ChainEnd();
        return !pool_.finished(r.chain) || finish(r.chain);
    }

    bool finish(int32_t id)
    {
        const internal::Chain& c = pool_.chain(id);
        c.flatten(&xy_);
        // The line is emitted before the drop, because c refers to the pool record that the drop
        // resets.
        const bool ok = emit(c.level, c.closed, xy_);
        pool_.drop(id);
        return ok;
    }

    bool emit(int32_t level, bool closed, const std::vector<double>& xy)
    {
        if (xy.size() < 4) return true;  // a single crossing is no line
        // The line points into a buffer that is reused or freed after the call, so a sink that
        // keeps the vertices must copy them.
        ZelContourLine line{level, levels_[level], closed, xy.data(), xy.size() / 2};
        return sink_(line);
    }

    const double* levels_;
    const ZelContourSink& sink_;
    ChainPool pool_;
    std::unordered_map<int64_t, int32_t> frontier_;  // bottom ends of the bands so far, by crossing
    std::vector<double> xy_;
};

int thread_count(const ZelContourOptions& options, int bands)
{
    int n = options.threads;
    // hardware_concurrency may return 0, which becomes 1. The limit of 16 applies only to this
    // automatic choice; a requested number is limited only by the band count.
    if (n <= 0) n = static_cast<int>(std::min(16u, std::max(1u, std::thread::hardware_concurrency())));
    return std::max(1, std::min(n, bands));
}

bool ascending(const double* levels, int n)
{
    for (int i = 0; i < n; ++i) {
        // NaN and infinite levels are refused, and so are equal neighbours by the next test: 5, 5
        // is not ascending.
        if (!std::isfinite(levels[i])) return false;
        if (i > 0 && !(levels[i] > levels[i - 1])) return false;
    }
    return true;
}

// Bands traced ahead of the stitcher by worker threads, at most `window` bands ahead of it.
int run_bands(const internal::TraceSetup& setup, int bands, int threads, Stitcher* stitcher)
{
    auto band_rows = [&](int b, int* r0, int* r1) {
        *r0 = b * kBandCells;
        *r1 = std::min(setup.rows - 1, *r0 + kBandCells);
    };
    if (threads <= 1) {
        for (int b = 0; b < bands; ++b) {
            BandResult result;
            int r0, r1;
            band_rows(b, &r0, &r1);
            internal::trace_band(setup, r0, r1, &result);
            const int rc = stitcher->add(&result);
            if (rc != ZEL_OK) return rc;
        }
        return ZEL_OK;
    }
    // The window bounds how many results wait in memory. With 4 threads it is 8, so while 3 bands
    // are stitched, bands up to index 10 may start. The band the stitcher needs next always lies
    // inside the window, so the two sides cannot wait on each other for ever.
    const int window = 2 * threads;
    std::vector<std::unique_ptr<BandResult>> done(static_cast<size_t>(bands));
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0, stitched = 0;
    bool stop = false;
    auto work = [&] {
        for (;;) {
            int b;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || next >= bands || next < stitched + window; });
                if (stop || next >= bands) return;
                // Claiming under the lock gives each band to exactly one worker; the tracing
                // itself runs unlocked.
                b = next++;
            }
            auto result = std::make_unique<BandResult>();
            int r0, r1;
            band_rows(b, &r0, &r1);
            internal::trace_band(setup, r0, r1, result.get());
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[static_cast<size_t>(b)] = std::move(result);
            }
            // Workers and stitcher wait on the same condition variable for different things, so
            // all are woken; a single wake-up could go to a thread that still cannot proceed.
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    int rc = ZEL_OK;
    for (int b = 0; b < bands && rc == ZEL_OK; ++b) {
        std::unique_ptr<BandResult> result;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done[static_cast<size_t>(b)] != nullptr; });
            result = std::move(done[static_cast<size_t>(b)]);
        }
        // Running out of memory becomes a status here, because leaving the function with unjoined
        // threads would end the program.
        try {
            rc = stitcher->add(result.get());
        } catch (const std::bad_alloc&) {
            rc = ZEL_NO_MEMORY;
        }
        // The band's memory is released before the window moves on and lets another band start.
        result.reset();
        {
            std::lock_guard<std::mutex> lock(mutex);
            stitched = b + 1;
            if (rc != ZEL_OK) stop = true;
        }
        changed.notify_all();
    }
    // The workers use this function's locals by reference, so they are joined on a stop as well;
    // each first finishes the band it is tracing.
    for (std::thread& t : workers) t.join();
    return rc;
}

}  // namespace

int zel_trace_contours(const Cp_lattice_head* head, const ZelLatticeRowSource& rows, const double* levels,
                       int level_count, const ZelContourSink& sink, const ZelContourOptions& options)
{
    if (!head || !internal::valid_grid(*head) || level_count < 0 || (level_count > 0 && !levels)) return ZEL_MALFORMED;
    if (!ascending(levels, level_count)) return ZEL_MALFORMED;
    // A single row or column has no cells, and without levels there is nothing to trace; both
    // count as success with no lines.
    if (head->rows < 2 || head->columns < 2 || level_count == 0) return ZEL_OK;
    try {
        const internal::RicePlanting planting(*head);
        internal::TraceSetup setup;
        setup.rows = head->rows;
        setup.columns = head->columns;
        setup.levels = levels;
        setup.level_count = level_count;
        setup.handedness = internal::row_sign(*head);
        setup.planting = &planting;
        // The row source is shared by the threads tracing bands, so with more than one thread it
        // must bear simultaneous calls.
        setup.source = &rows;
        // Rounded up: 65 node rows make 64 cell rows and one band, 66 make two.
        const int bands = (head->rows - 1 + kBandCells - 1) / kBandCells;
        Stitcher stitcher(levels, sink);
        return run_bands(setup, bands, thread_count(options, bands), &stitcher);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
}

int zel_trace_contours(const char* lattice_path, const double* levels, int level_count, const ZelContourSink& sink,
                       const ZelContourOptions& options)
{
    Cp_lattice_head head;
    const int rc = head.read(lattice_path);
    if (rc != ZEL_OK) return rc;
    const int whole = zel_lattice_in_file(&head, lattice_path);  // before rows are sized by the header
    if (whole != ZEL_OK) return whole;
    const int fd = ::open(lattice_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ZEL_CANNOT_OPEN;
    zelsupport::ByteOrder order;
    internal::lattice_order(head.byte_order, &order);
    const size_t bytes = static_cast<size_t>(head.columns) * sizeof(double);
    // Rows by pread, so that the bands' threads read side by side without sharing a position.
    const ZelLatticeRowSource source = [&](int row, double* out) {
        // Each thread has its own buffer, kept between rows and resized on each call because
        // another lattice may have longer rows.
        thread_local std::vector<unsigned char> buffer;
        buffer.resize(bytes);
        off_t at = static_cast<off_t>(internal::value_offset(head, row, 0));
        // pread may return fewer bytes than asked, so reading goes on from where it stopped; an
        // error or the end of the file fails the row.
        for (size_t got = 0; got < bytes;) {
            const ssize_t n = ::pread(fd, buffer.data() + got, bytes - got, at + static_cast<off_t>(got));
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        for (int c = 0; c < head.columns; ++c) out[c] = zelsupport::decode<double>(buffer.data() + 8 * c, order);
        return true;
    };
    // The descriptor stays open until this returns, by which time the worker threads that read
    // through it have been joined.
    const int result = zel_trace_contours(&head, source, levels, level_count, sink, options);
    ::close(fd);
    return result;
}
