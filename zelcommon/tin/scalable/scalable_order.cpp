// The orders of the points: the one in which the engine numbers and inserts them, and the
// staged processing order.
#include <algorithm>
#include <cmath>

#include "tin/kernel/box_order.h"
#include "tin/scalable/scalable_internal.h"
#include "tin/scalable/scalable_parallel.h"

namespace zel_scalable {
namespace {

// Hilbert curve, k bits of x and of y per step. The state is the transformation (bit 0
// transpose, bit 1 complement) that the curve applies to the remaining lower bits; the
// table gives, per state and k + k bits, the 2k-bit digit and the next state.
struct HilbertStep {
    uint8_t digit;
    uint8_t next;
};
template <int k>
struct HilbertTable {
    HilbertStep step[4][1 << (2 * k)];
};
template <int k>
constexpr HilbertTable<k> MakeHilbertTable()
{
    HilbertTable<k> t{};
    for (uint32_t state = 0; state < 4; ++state)
        for (uint32_t xy = 0; xy < (1u << (2 * k)); ++xy) {
            uint32_t swap = state & 1u, inv = state >> 1, d = 0;
            for (int b = k - 1; b >= 0; --b) {
                const uint32_t bx = ((xy >> k) >> b) & 1u, by = (xy >> b) & 1u;
                const uint32_t rx = (swap ? by : bx) ^ inv, ry = (swap ? bx : by) ^ inv;
                d = (d << 2) | ((3u * rx) ^ ry);
                const uint32_t turn = ry ^ 1u;
                inv ^= turn & rx;
                swap ^= turn;
            }
            t.step[state][xy] = {static_cast<uint8_t>(d), static_cast<uint8_t>(swap | (inv << 1))};
        }
    return t;
}
constexpr HilbertTable<1> kHilbert1 = MakeHilbertTable<1>();
constexpr HilbertTable<4> kHilbert4 = MakeHilbertTable<4>();

// Hilbert index of (x, y) on a 2^bits x 2^bits grid (bits at most 16): four bits of each a
// step, after one bit each while bits is not a multiple of four.
uint32_t HilbertKey(uint32_t x, uint32_t y, int bits)
{
    uint32_t state = 0, d = 0;
    int b = bits;
    while (b % 4 != 0) {
        --b;
        const HilbertStep& s = kHilbert1.step[state][(((x >> b) & 1u) << 1) | ((y >> b) & 1u)];
        d = (d << 2) | s.digit;
        state = s.next;
    }
    while (b > 0) {
        b -= 4;
        const HilbertStep& s = kHilbert4.step[state][(((x >> b) & 15u) << 4) | ((y >> b) & 15u)];
        d = (d << 8) | s.digit;
        state = s.next;
    }
    return d;
}

// The indices 0 .. n-1 sorted by key (key_bits bits, at most 32), index order among equal
// keys, into order: two counting passes over half the key each, so the counters (at most
// 2^16 a thread) stay in the second-level cache. key2 and index2 (n each) hold the pass
// between.
void SortByKey(const uint32_t* key, size_t n, int key_bits, uint32_t* key2, uint32_t* index2, int32_t* order,
               int threads)
{
    const int digit = (key_bits + 1) / 2;
    const uint32_t mask = (uint32_t{1} << digit) - 1;
    const size_t buckets = size_t{1} << digit;
    CountingSort(
        n, buckets, threads, [&](size_t i) { return key[i] & mask; },
        [&](size_t i, uint32_t at) {
            key2[at] = key[i];
            index2[at] = static_cast<uint32_t>(i);
        });
    CountingSort(
        n, buckets, threads, [&](size_t i) { return key2[i] >> digit; },
        [&](size_t i, uint32_t at) { order[at] = static_cast<int32_t>(index2[i]); });
}

// Grid bits per side for n points: about four cells per point, an even number from 2 to 16.
int HilbertBits(size_t n)
{
    int bits = 2;
    while (bits < 16 && (size_t{1} << (2 * bits)) < 4 * n) bits += 2;
    return bits;
}

}  // namespace

LargeVector<int32_t> MeshOrder(const std::vector<Cp_dbl2>& pts, const Extent& box, LargeVector<int32_t>* scratch)
{
    if (pts.empty()) return {};
    const size_t n = pts.size();
    const int threads = ThreadsFor(n);
    if (scratch->size() < 3 * n) scratch->resize(3 * n);
    // Keys and the sort's intermediate in the scratch (int32 storage read as uint32).
    auto* key = reinterpret_cast<uint32_t*>(scratch->data());
    const zel_tin_kernel::BoxCells cells(box, n);
    // The cell's number above the curve's index in the cell, 32 bits at most.
    int cell_bits = 0;
    while ((size_t{1} << cell_bits) < cells.count()) ++cell_bits;
    int key_bits;
    if (cells.countable() && !cells.single() && cell_bits + 2 <= 32) {
        const size_t per_cell = n / cells.count() + 1;
        int bits = 1;
        while (bits < 16 && cell_bits + 2 * (bits + 1) <= 32 && (size_t{1} << (2 * bits)) < 4 * per_cell) ++bits;
        const double top = static_cast<double>((1u << bits) - 1), scale = static_cast<double>(1u << bits);
        ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
            for (size_t i = b; i < e; ++i) {
                double fx, fy;
                const auto c = static_cast<uint32_t>(cells.Of(pts[i].x, pts[i].y, &fx, &fy));
                const auto qx = static_cast<uint32_t>(std::min(top, std::max(0.0, fx * scale)));
                const auto qy = static_cast<uint32_t>(std::min(top, std::max(0.0, fy * scale)));
                key[i] = (c << (2 * bits)) | HilbertKey(qx, qy, bits);
            }
        });
        key_bits = cell_bits + 2 * bits;
    } else {
        const int bits = HilbertBits(n);
        const double top = static_cast<double>((1u << bits) - 1);
        const double span = std::max(box.x1 - box.x0, box.y1 - box.y0);
        const double scale = span > 0 ? top / span : 0.0;
        ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
            for (size_t i = b; i < e; ++i) {
                const Cp_dbl2& p = pts[i];
                const auto qx = static_cast<uint32_t>(std::min(top, std::max(0.0, (p.x - box.x0) * scale)));
                const auto qy = static_cast<uint32_t>(std::min(top, std::max(0.0, (p.y - box.y0) * scale)));
                key[i] = HilbertKey(qx, qy, bits);
            }
        });
        key_bits = 2 * bits;
    }
    LargeVector<int32_t> order(n);
    SortByKey(key, n, std::max(key_bits, 2), key + n, key + 2 * n, order.data(), threads);
    return order;
}

void ProcessingOrder(const std::vector<Cp_dbl2>& pts, const Extent& box, LargeVector<int32_t>* scratch, int32_t* order)
{
    const size_t n = pts.size();
    const int threads = ThreadsFor(n);
    const zel_tin_kernel::BoxCells cells(box, n);
    // Per-thread counters for every cell: only while there are few cells a point.
    if (threads <= 1 || cells.single() || !cells.countable() || cells.count() > n / 4) {
        zel_tin_kernel::BoxOrder(pts, n, box, scratch, order);
        return;
    }
    if (scratch->size() < n) scratch->resize(n);
    int32_t* cell = scratch->data();
    ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i) cell[i] = static_cast<int32_t>(cells.Of(pts[i].x, pts[i].y));
    });
    CountingSort(
        n, cells.count(), threads, [&](size_t i) { return static_cast<size_t>(cell[i]); },
        [&](size_t i, uint32_t at) { order[at] = static_cast<int32_t>(i); });
}

}  // namespace zel_scalable
