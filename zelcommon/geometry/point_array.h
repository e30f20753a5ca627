#pragma once
// The heap arrays behind the point lists: malloc'd so that growth can use realloc, with spare
// room kept so that appending one point at a time costs O(1) on average.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace zel_internal {

inline constexpr int kListMemory = 51;

template <typename P>
struct PointArray {
    static_assert(std::is_trivially_copyable_v<P>, "points are moved with realloc");

    // Room for at least needed points, growing by half again; false (nothing changed) when the
    // memory cannot be had or needed does not fit an int32.
    static bool Reserve(P*& points, int32_t& capacity, int64_t needed)
    {
        if (needed <= capacity) return true;
        if (needed > INT32_MAX) return false;
        int64_t grown = static_cast<int64_t>(capacity) + capacity / 2 + 8;
        if (grown < needed) grown = needed;
        if (grown > INT32_MAX) grown = INT32_MAX;
        void* p = std::realloc(points, static_cast<std::size_t>(grown) * sizeof(P));
        if (!p) return false;
        points = static_cast<P*>(p);
        capacity = static_cast<int32_t>(grown);
        return true;
    }

    // A new array of n default points; null when it cannot be had (n >= 0).
    static P* NewDefault(int32_t n)
    {
        void* p = std::malloc(static_cast<std::size_t>(n > 0 ? n : 1) * sizeof(P));
        if (!p) return nullptr;
        P* pts = static_cast<P*>(p);
        for (int32_t i = 0; i < n; ++i) new (&pts[i]) P();
        return pts;
    }

    static void Free(P*& points, int32_t& count, int32_t& capacity)
    {
        std::free(points);
        points = nullptr;
        count = 0;
        capacity = 0;
    }

    // Replaces the array by n default points: 1, 0 for n < 0, 51 (count 0) on failure.
    static int Replace(P*& points, int32_t& count, int32_t& capacity, int n)
    {
        if (n < 0) return 0;
        P* fresh = NewDefault(n);
        Free(points, count, capacity);
        if (!fresh) return kListMemory;
        points = fresh;
        count = n;
        capacity = n > 0 ? n : 1;
        return 1;
    }

    // Replaces the array by copies of the n points (which may be the array's own): 1, 0 for n < 0
    // or no points, 51 on failure (the array then as it was).
    static int Assign(P*& points, int32_t& count, int32_t& capacity, int n, const P* from)
    {
        if (n < 0 || (n > 0 && !from)) return 0;
        P* fresh = NewDefault(n);
        if (!fresh) return kListMemory;
        std::copy(from, from + n, fresh);
        Free(points, count, capacity);
        points = fresh;
        count = n;
        capacity = n > 0 ? n : 1;
        return 1;
    }

    // The same with n points left as the allocator gives them, for a reader that fills every one
    // (or clears what it could not fill): writing defaults first costs as much as the reading.
    static int ReplaceForFilling(P*& points, int32_t& count, int32_t& capacity, int n)
    {
        if (n < 0) return 0;
        void* fresh = std::malloc(static_cast<std::size_t>(n > 0 ? n : 1) * sizeof(P));
        Free(points, count, capacity);
        if (!fresh) return kListMemory;
        points = static_cast<P*>(fresh);
        count = n;
        capacity = n > 0 ? n : 1;
        return 1;
    }

    static int Append(P*& points, int32_t& count, int32_t& capacity, const P& p)
    {
        if (!Reserve(points, capacity, static_cast<int64_t>(count) + 1)) return kListMemory;
        points[count++] = p;
        return 1;
    }
};

}  // namespace zel_internal
