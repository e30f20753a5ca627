/*
 * Links contour crossings into chains that live in a pool and are named by index. An end that
 * others wait on is reached through a slot, which names its chain and side. A reversal or a join
 * moves ends between sides and chains and rewrites their slots, so a held slot stays good where a
 * remembered chain id would not. Dropped chains and freed slots go onto free lists and are handed
 * out again, so neither number may be used after its release.
 */
#include "dtm/contour_chains.h"

#include <utility>

namespace internal {

namespace {

// The vertices of c from its end `side` towards the other end, the first `skip` left out, onto out.
void append_from_end(const Chain& c, int side, size_t skip, std::vector<ContourVertex>* out)
{
    const std::vector<ContourVertex>& first = side == 0 ? c.front : c.back;  // read backwards
    const std::vector<ContourVertex>& second = side == 0 ? c.back : c.front;
    for (size_t i = first.size(); i-- > 0;) {
        if (skip)
            --skip;
        else
            out->push_back(first[i]);
    }
    for (const ContourVertex& v : second) {
        if (skip)
            --skip;
        else
            out->push_back(v);
    }
}

}  // namespace

void Chain::flatten(std::vector<double>* xy) const
{
    xy->clear();
    xy->reserve(2 * size());
    for (size_t i = front.size(); i-- > 0;) xy->push_back(front[i].x), xy->push_back(front[i].y);
    for (const ContourVertex& v : back) xy->push_back(v.x), xy->push_back(v.y);
}

int32_t ChainPool::create(int32_t level)
{
    int32_t id;
    if (!free_chains_.empty()) {
        id = free_chains_.back();
        free_chains_.pop_back();
        chains_[static_cast<size_t>(id)] = Chain();
    } else {
        id = static_cast<int32_t>(chains_.size());
        // Growing the vector invalidates references obtained from chain(), so callers fetch them
        // again after a create.
        chains_.emplace_back();
    }
    chains_[static_cast<size_t>(id)].level = level;
    ++live_;
    return id;
}

int32_t ChainPool::open_slot(int32_t chain_id, int side)
{
    int32_t s;
    if (!free_slots_.empty()) {
        s = free_slots_.back();
        free_slots_.pop_back();
        slots_[static_cast<size_t>(s)] = {chain_id, side};
    } else {
        s = static_cast<int32_t>(slots_.size());
        slots_.push_back({chain_id, side});
    }
    chain(chain_id).end[side].slot = s;
    return s;
}

void ChainPool::free_slot(int32_t s)
{
    const SlotRef r = slots_[static_cast<size_t>(s)];
    if (r.chain >= 0) {
        ChainEnd& e = chain(r.chain).end[r.side];
        // The end may already record a different slot, which must then stay as it is.
        if (e.slot == s) e.slot = -1;
    }
    slots_[static_cast<size_t>(s)] = {-1, 0};
    free_slots_.push_back(s);
}

void ChainPool::repoint(int32_t id, int side)
{
    const int32_t s = chain(id).end[side].slot;
    if (s >= 0) slots_[static_cast<size_t>(s)] = {id, side};
}

void ChainPool::reverse(int32_t id)
{
    Chain& c = chain(id);
    std::swap(c.front, c.back);
    std::swap(c.end[0], c.end[1]);
    repoint(id, 0);
    repoint(id, 1);
}

int32_t ChainPool::join(int32_t a, int side_a, int32_t b, int side_b, bool shared)
{
    if (a == b) {
        Chain& c = chain(a);
        if (shared && c.size() > 1 && c.vertex_at_end(0) == c.vertex_at_end(1)) {
            // The last vertex is the tail of back; with back empty it is the first element of
            // front, since front is stored in reverse.
            if (!c.back.empty())
                c.back.pop_back();
            else
                c.front.erase(c.front.begin());
        }
        c.closed = true;
        c.end[0] = ChainEnd();
        c.end[1] = ChainEnd();
        return a;
    }
    // a ... joint ... b: a's joined end last, b's joined end first; a line that runs from b into a is
    // taken as b + a, so that only ends facing each other make a chain turn round.
    if (side_a == 0 && side_b == 1) {
        // Joining side 0 of a to side 1 of b becomes side 1 of b to side 0 of a, and neither chain
        // is reversed.
        std::swap(a, b);
        std::swap(side_a, side_b);
    }
    if (side_a == 0) reverse(a);
    if (side_b == 1) reverse(b);
    const bool drop_one = shared && chain(a).vertex_at_end(1) == chain(b).vertex_at_end(0);
    Chain& ca = chain(a);
    Chain& cb = chain(b);
    const size_t skip = drop_one ? 1 : 0;
    // The shorter chain is copied onto the longer, so a vertex is copied only when its chain
    // roughly doubles. This keeps repeated joins cheap.
    if (ca.size() >= cb.size()) {
        append_from_end(cb, 0, skip, &ca.back);
        ca.end[1] = cb.end[1];
        repoint(a, 1);
        drop(b);
        return a;
    }
    // Reading a from its last vertex backwards gives the outward order in which front is stored.
    append_from_end(ca, 1, skip, &cb.front);
    cb.end[0] = ca.end[0];
    repoint(b, 0);
    drop(a);
    return b;
}

bool ChainPool::finished(int32_t id) const
{
    const Chain& c = chain(id);
    return c.alive && (c.closed || (c.end[0].kind == EndKind::dead && c.end[1].kind == EndKind::dead));
}

void ChainPool::drop(int32_t id)
{
    Chain& c = chain(id);
    // A second drop must not put the id on the free list twice, or two new chains would share one
    // record.
    if (!c.alive) return;
    c = Chain();
    c.alive = false;
    free_chains_.push_back(id);
    --live_;
}

}  // namespace internal
