// Repeated locations are found with a hash of the exact coordinates instead of comparing
// all pairs, which would take hours on a large survey.
#include "tin/driver/duplicate_removal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zel_tin_internal {

namespace {

uint64_t bits_of(double v)
{
    if (v == 0.0) v = 0.0;  // -0 and +0 compare equal, so they must hash alike
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

uint64_t hash_point(const Cp_dbl2& p)
{
    uint64_t h = bits_of(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= bits_of(p.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

}  // namespace

int RemoveDuplicatePoints(std::vector<Cp_dbl2>* points, std::vector<int>* index_map,
                          const std::function<bool(int done)>& progress)
{
    const size_t n = points->size();
    size_t cap = 16;
    while (cap < 2 * n) cap <<= 1;
    // Open addressing over the positions of the kept points; -1 is an empty slot.
    std::vector<int32_t> slots(cap, -1);
    const size_t report_every = std::min<size_t>(n / 100 + 1, 65536);
    size_t kept = 0;
    size_t i = 0;
    for (; i < n; ++i) {
        // The slots are reached at random: fetch a later point's slot ahead.
        if (i + 16 < n) __builtin_prefetch(&slots[hash_point((*points)[i + 16]) & (cap - 1)]);
        const Cp_dbl2 p = (*points)[i];
        bool repeated = false;
        size_t s = hash_point(p) & (cap - 1);
        while (slots[s] >= 0) {
            const Cp_dbl2& q = (*points)[static_cast<size_t>(slots[s])];
            if (q.x == p.x && q.y == p.y) {
                repeated = true;
                break;
            }
            s = (s + 1) & (cap - 1);
        }
        if (!repeated) {
            slots[s] = static_cast<int32_t>(kept);
            (*points)[kept] = p;
            if (index_map && i < index_map->size()) (*index_map)[kept] = (*index_map)[i];
            ++kept;
        }
        if (progress && (i % report_every == 0 || i + 1 == n) && !progress(static_cast<int>(i))) {
            ++i;
            break;
        }
    }
    // Stopped early: the rest stay, unchecked.
    for (; i < n; ++i) {
        (*points)[kept] = (*points)[i];
        if (index_map && i < index_map->size()) (*index_map)[kept] = (*index_map)[i];
        ++kept;
    }
    const int removed = static_cast<int>(n - kept);
    points->resize(kept);
    if (index_map && removed > 0 && index_map->size() >= n)
        index_map->erase(index_map->begin() + static_cast<std::ptrdiff_t>(kept),
                         index_map->begin() + static_cast<std::ptrdiff_t>(n));
    return removed;
}

}  // namespace zel_tin_internal
