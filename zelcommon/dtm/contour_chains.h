#pragma once
// Internal: contour lines being linked. A chain is a run of crossings with two ends; an end is open
// (a later cell of the same band may continue it: it holds a slot that the cell finds by the
// crossing), on a band boundary (the next or previous band continues it: it holds a key), or dead.
// A chain whose ends are both dead, or that closed on itself, is finished.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace internal {

struct ContourVertex {
    double x, y;
    bool operator==(const ContourVertex& o) const { return x == o.x && y == o.y; }
};

enum class EndKind : uint8_t { dead, open, top, bottom };

struct ChainEnd {
    EndKind kind = EndKind::dead;
    int32_t slot = -1;  // while open (or while a boundary end waits in the stitcher)
    int64_t key = 0;    // top and bottom ends: the crossing's level and edge
};

struct Chain {
    // The vertices are reverse(front) followed by back, so both ends grow in amortised O(1).
    std::vector<ContourVertex> front, back;
    ChainEnd end[2];  // 0 the first vertex, 1 the last
    int32_t level = 0;
    bool closed = false;
    bool alive = true;

    size_t size() const { return front.size() + back.size(); }
    const ContourVertex& vertex_at_end(int side) const
    {
        if (side == 0) return front.empty() ? back.front() : front.back();
        return back.empty() ? front.front() : back.back();
    }
    void push(int side, const ContourVertex& v) { (side == 0 ? front : back).push_back(v); }
    // All vertices in order into xy (x0, y0, x1, y1, ...).
    void flatten(std::vector<double>* xy) const;
};

// Where an end's slot points: its chain and side.
struct SlotRef {
    int32_t chain;
    int32_t side;
};

class ChainPool {
public:
    int32_t create(int32_t level);
    Chain& chain(int32_t id) { return chains_[static_cast<size_t>(id)]; }
    const Chain& chain(int32_t id) const { return chains_[static_cast<size_t>(id)]; }

    // A slot for the given end of a chain; the end records it.
    int32_t open_slot(int32_t chain, int side);
    SlotRef slot(int32_t s) const { return slots_[static_cast<size_t>(s)]; }
    void free_slot(int32_t s);

    // Reverses a chain (its ends swap sides, their slots follow).
    void reverse(int32_t id);
    // Joins end side_a of chain a to end side_b of chain b (their slots, if any, must be freed by the
    // caller first). shared: the two ends are one crossing, kept once. Returns the chain that holds the
    // result; a chain joined to itself closes.
    int32_t join(int32_t a, int side_a, int32_t b, int side_b, bool shared);
    // Finished: both ends dead, or closed.
    bool finished(int32_t id) const;
    // Frees a finished chain's storage.
    void drop(int32_t id);

    size_t live() const { return live_; }
    // Chain records, alive or not: ids run from 0 to records() - 1.
    int32_t records() const { return static_cast<int32_t>(chains_.size()); }

private:
    void repoint(int32_t id, int side);

    std::vector<Chain> chains_;
    std::vector<int32_t> free_chains_;
    std::vector<SlotRef> slots_;
    std::vector<int32_t> free_slots_;
    size_t live_ = 0;
};

}  // namespace internal
