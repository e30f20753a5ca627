// One band of the contour tracer: cell rows swept top to bottom, cells left to right, each cell
// linking the crossings of every level that passes through it.
#include "dtm/contour_band.h"

#include <algorithm>
#include <new>
#include <utility>

#include "dtm/level_crossing.h"
#include "zelcommon/language.h"

namespace internal {
namespace {

// A cell's corners: 0 = (r, c), 1 = (r, c + 1), 2 = (r + 1, c), 3 = (r + 1, c + 1).
// Its edges, each from the node the crossing arithmetic starts at: top 0 -> 1, right 1 -> 3, bottom
// 2 -> 3, left 0 -> 2 (row edges run along the columns, column edges along the rows).
enum Edge { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };
constexpr int kEdgeEnds[4][2] = {{0, 1}, {1, 3}, {2, 3}, {0, 2}};
// Cell coordinates doubled: x along the columns, y along the rows.
constexpr int kCornerX[4] = {0, 2, 0, 2}, kCornerY[4] = {0, 0, 2, 2};
constexpr int kMidX[4] = {1, 2, 1, 0}, kMidY[4] = {0, 1, 2, 1};

int shared_corner(int e1, int e2)
{
    for (int a : kEdgeEnds[e1])
        for (int b : kEdgeEnds[e2])
            if (a == b) return a;
    return -1;
}

struct RowEntry {
    int32_t c;  // the row edge ending at column c
    int32_t k;
    int32_t slot;
};
struct SideEntry {
    int32_t k;
    int32_t slot;
};

struct NodeRow {
    std::vector<double> z, x, y;
};

class BandSweep {
public:
    BandSweep(const TraceSetup& s, int r0, int r1, BandResult* out) : s_(s), r0_(r0), r1_(r1), out_(out) {}

    void run()
    {
        const size_t n = static_cast<size_t>(s_.columns);
        for (NodeRow* row : {&top_, &bottom_}) row->z.resize(n), row->x.resize(n), row->y.resize(n);
        if (!load(r0_, &top_)) return;
        for (int r = r0_; r < r1_; ++r) {
            if (!load(r + 1, &bottom_)) return;
            row_ = r;
            sweep_row();
            std::swap(top_, bottom_);
            std::swap(pending_, next_);
            next_.clear();
        }
        for (int32_t id = 0; id < out_->pool.records(); ++id)
            if (out_->pool.chain(id).alive) out_->open.push_back(id);
    }

private:
    bool load(int r, NodeRow* row)
    {
        if (!(*s_.source)(r, row->z.data())) {
            out_->status = ZEL_READ_FAILED;
            return false;
        }
        s_.planting->row(r, s_.columns, row->x.data(), row->y.data());
        return true;
    }

    void sweep_row()
    {
        size_t pi = 0;
        left_.clear();
        right_.clear();
        for (int c = 0; c + 1 < s_.columns; ++c) {
            col_ = c;
            std::swap(left_, right_);
            right_.clear();
            // The linked crossings on this cell's top edge.
            while (pi < pending_.size() && pending_[pi].c < c + 1) kill(pending_[pi++].slot);
            size_t pj = pi;
            while (pj < pending_.size() && pending_[pj].c == c + 1) ++pj;
            cell(pi, pj);
            pi = pj;
        }
        while (pi < pending_.size()) kill(pending_[pi++].slot);
        for (const SideEntry& e : right_) kill(e.slot);
        right_.clear();
    }

    void cell(size_t top_lo, size_t top_hi)
    {
        const int c = col_;
        z_[0] = top_.z[c], z_[1] = top_.z[c + 1], z_[2] = bottom_.z[c], z_[3] = bottom_.z[c + 1];
        int defined = 0;
        double lo = 0, hi = 0;
        for (int i = 0; i < 4; ++i) {
            def_[i] = zel_is_present(z_[i]);
            if (!def_[i]) continue;
            lo = defined ? std::min(lo, z_[i]) : z_[i];
            hi = defined ? std::max(hi, z_[i]) : z_[i];
            ++defined;
        }
        size_t li = 0, ti = top_lo;
        if (defined >= 3) {
            const double* first = std::lower_bound(s_.levels, s_.levels + s_.level_count, lo);
            const double* last = std::upper_bound(first, s_.levels + s_.level_count, hi);
            for (const double* l = first; l < last; ++l) {
                const int k = static_cast<int>(l - s_.levels);
                int32_t top_slot = -1, left_slot = -1;
                while (ti < top_hi && pending_[ti].k < k) kill(pending_[ti++].slot);
                if (ti < top_hi && pending_[ti].k == k) top_slot = pending_[ti++].slot;
                while (li < left_.size() && left_[li].k < k) kill(left_[li++].slot);
                if (li < left_.size() && left_[li].k == k) left_slot = left_[li++].slot;
                level(k, *l, defined, top_slot, left_slot);
            }
        }
        while (ti < top_hi) kill(pending_[ti++].slot);
        while (li < left_.size()) kill(left_[li++].slot);
    }

    void level(int k, double L, int defined, int32_t top_slot, int32_t left_slot)
    {
        bool cross[4], above[4];
        for (int e = 0; e < 4; ++e) cross[e] = edge_crosses(z_[kEdgeEnds[e][0]], z_[kEdgeEnds[e][1]], L);
        for (int i = 0; i < 4; ++i) above[i] = def_[i] && z_[i] >= L;
        // The usual case: a level crosses exactly the edges whose ends lie on either side of it.
        bool regular = true;
        for (int e = 0; e < 4; ++e) {
            const int a = kEdgeEnds[e][0], b = kEdgeEnds[e][1];
            const bool expected = def_[a] && def_[b] && above[a] != above[b];
            if (cross[e] != expected) regular = false;
        }
        int pairs[2][2], npairs = 0;
        const int count = cross[0] + cross[1] + cross[2] + cross[3];
        if (regular && count == 2) {
            int e1 = -1, e2 = -1;
            for (int e = 0; e < 4; ++e)
                if (cross[e]) (e1 < 0 ? e1 : e2) = e;
            pairs[npairs][0] = e1, pairs[npairs][1] = e2, ++npairs;
        } else if (regular && count == 4) {
            // A saddle: the cell's mean decides which pair of corners the centre joins.
            const double mean = (z_[0] + z_[1] + z_[2] + z_[3]) / 4;
            const bool centre_above = mean >= L;
            if (above[0] == centre_above) {  // corners 0 and 3 join: cut off 1 and 2
                pairs[0][0] = kTop, pairs[0][1] = kRight, pairs[1][0] = kBottom, pairs[1][1] = kLeft;
            } else {  // corners 1 and 2 join: cut off 0 and 3
                pairs[0][0] = kTop, pairs[0][1] = kLeft, pairs[1][0] = kRight, pairs[1][1] = kBottom;
            }
            npairs = 2;
        } else if (!regular && defined == 4) {
            // Heights so large that lifting a node off the level does not move it: link the crossings
            // in edge order so that no line is lost.
            int found[4], n = 0;
            for (int e = 0; e < 4; ++e)
                if (cross[e]) found[n++] = e;
            for (int i = 0; i + 1 < n; i += 2) pairs[npairs][0] = found[i], pairs[npairs][1] = found[i + 1], ++npairs;
        }
        bool used_top = false, used_left = false;
        for (int p = 0; p < npairs; ++p) {
            int e1 = pairs[p][0], e2 = pairs[p][1];
            if (regular) orient(&e1, &e2, above);
            link(k, L, e1, e2, e1 == kTop || e2 == kTop ? top_slot : -1, e1 == kLeft || e2 == kLeft ? left_slot : -1);
            used_top |= e1 == kTop || e2 == kTop;
            used_left |= e1 == kLeft || e2 == kLeft;
        }
        if (top_slot >= 0 && !used_top) kill(top_slot);
        if (left_slot >= 0 && !used_left) kill(left_slot);
    }

    // Higher ground on the right of e1 -> e2, in the map.
    void orient(int* e1, int* e2, const bool above[4]) const
    {
        const int shared = shared_corner(*e1, *e2);
        int k = -1;
        if (shared >= 0 && def_[shared] && above[shared]) {
            k = shared;
        } else {
            for (int i = 0; i < 4 && k < 0; ++i)
                if (i != shared && def_[i] && above[i]) k = i;
        }
        if (k < 0) return;
        const int mx = kMidX[*e2] - kMidX[*e1], my = kMidY[*e2] - kMidY[*e1];
        const int kx = kCornerX[k] - kMidX[*e1], ky = kCornerY[k] - kMidY[*e1];
        const double cross = static_cast<double>(mx * ky - my * kx);
        if (s_.handedness * cross > 0) std::swap(*e1, *e2);
    }

    ContourVertex vertex(int e, double L) const
    {
        const int a = kEdgeEnds[e][0], b = kEdgeEnds[e][1];
        ContourVertex v;
        edge_crossing(z_[a], z_[b], node_x(a), node_y(a), node_x(b), node_y(b), L, &v.x, &v.y);
        return v;
    }
    double node_x(int corner) const { return (corner < 2 ? top_ : bottom_).x[col_ + (corner & 1)]; }
    double node_y(int corner) const { return (corner < 2 ? top_ : bottom_).y[col_ + (corner & 1)]; }

    // The slot of a linked crossing on the top or left edge, or -1.
    void link(int k, double L, int e1, int e2, int32_t top_slot, int32_t left_slot)
    {
        auto handle = [&](int e) { return e == kTop ? top_slot : e == kLeft ? left_slot : -1; };
        const int32_t h1 = handle(e1), h2 = handle(e2);
        ChainPool& pool = out_->pool;
        int32_t id;
        if (h1 < 0 && h2 < 0) {
            id = pool.create(k);
            pool.chain(id).push(1, vertex(e1, L));
            pool.chain(id).push(1, vertex(e2, L));
            attach(id, 0, e1, k);
            attach(id, 1, e2, k);
        } else if (h1 >= 0 && h2 < 0) {
            const SlotRef r = pool.slot(h1);
            pool.free_slot(h1);
            pool.chain(r.chain).push(r.side, vertex(e2, L));
            attach(r.chain, r.side, e2, k);
            id = r.chain;
        } else if (h1 < 0) {
            const SlotRef r = pool.slot(h2);
            pool.free_slot(h2);
            pool.chain(r.chain).push(r.side, vertex(e1, L));
            attach(r.chain, r.side, e1, k);
            id = r.chain;
        } else {
            const SlotRef a = pool.slot(h1), b = pool.slot(h2);
            pool.free_slot(h1);
            pool.free_slot(h2);
            id = pool.join(a.chain, a.side, b.chain, b.side, false);
        }
        if (pool.finished(id)) finish(id);
    }

    // The end `side` of chain id now lies on edge e of the present cell.
    void attach(int32_t id, int side, int e, int k)
    {
        ChainEnd end;
        const int c = col_, r = row_;
        ChainPool& pool = out_->pool;
        switch (e) {
            case kRight:
                if (c + 1 <= s_.columns - 2) {
                    end.kind = EndKind::open;
                    pool.chain(id).end[side] = end;
                    right_.push_back({k, pool.open_slot(id, side)});
                    return;
                }
                break;
            case kBottom:
                if (r + 1 < r1_) {
                    end.kind = EndKind::open;
                    pool.chain(id).end[side] = end;
                    next_.push_back({c + 1, k, pool.open_slot(id, side)});
                    return;
                }
                if (r1_ < s_.rows - 1) end.kind = EndKind::bottom, end.key = s_.key(c + 1, k);
                break;
            case kTop:
                if (r == r0_ && r0_ > 0) end.kind = EndKind::top, end.key = s_.key(c + 1, k);
                break;
            default:
                break;
        }
        pool.chain(id).end[side] = end;
    }

    // A crossing's other cell did not continue the line: that end is dead.
    void kill(int32_t slot)
    {
        ChainPool& pool = out_->pool;
        const SlotRef r = pool.slot(slot);
        pool.free_slot(slot);
        pool.chain(r.chain).end[r.side] = ChainEnd();
        if (pool.finished(r.chain)) finish(r.chain);
    }

    void finish(int32_t id)
    {
        ChainPool& pool = out_->pool;
        Chain& ch = pool.chain(id);
        FinishedLine line{ch.level, ch.closed, {}};
        ch.flatten(&line.xy);
        out_->finished.push_back(std::move(line));
        pool.drop(id);
    }

    const TraceSetup& s_;
    const int r0_, r1_;
    BandResult* out_;
    NodeRow top_, bottom_;
    std::vector<RowEntry> pending_, next_;
    std::vector<SideEntry> left_, right_;
    int row_ = 0, col_ = 0;
    double z_[4] = {};
    bool def_[4] = {};
};

}  // namespace

void trace_band(const TraceSetup& setup, int first_row, int last_row, BandResult* out)
{
    try {
        BandSweep(setup, first_row, last_row, out).run();
    } catch (const std::bad_alloc&) {
        out->status = ZEL_NO_MEMORY;
    }
}

}  // namespace internal
