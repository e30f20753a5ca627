#pragma once
// Splitting the scalable engine's linear passes over threads. Every pass writes disjoint
// places, so the result does not depend on the number of threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace zel_scalable {

// Threads for n items: ZEL_TIN_THREADS when set (1 = single-threaded), else the
// machine's cores up to 8; one for small inputs, where starting threads costs more.
inline int ThreadsFor(size_t n)
{
    if (n < 50000) return 1;
    if (const char* env = std::getenv("ZEL_TIN_THREADS")) {
        const int t = std::atoi(env);
        if (t >= 1) return std::min(t, 64);
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hw, 1u, 8u));
}

// Runs part(k) for k = 0 .. parts-1, each once, on the calling thread and up to parts - 1
// others (threads kept for the process, waiting while idle).
void RunParts(int parts, const std::function<void(int)>& part);

// Calls body(begin, end, part) on `threads` consecutive ranges covering [0, n), part = 0, 1, ...
// (the same ranges for the same n and threads).
template <class Body>
void ParallelRanges(size_t n, int threads, Body&& body)
{
    if (threads <= 1 || n < 2) {
        body(size_t{0}, n, 0);
        return;
    }
    const size_t chunk = (n + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
    const auto parts = static_cast<int>((n + chunk - 1) / chunk);
    RunParts(parts, [&](int part) {
        const size_t b = chunk * static_cast<size_t>(part), e = std::min(n, b + chunk);
        body(b, e, part);
    });
}

// A stable counting sort in parallel: key(i) < buckets for i in [0, n); calls
// place(i, at) with each item's place in the sorted order. Each thread counts its own
// range of items, and the places follow thread by thread within a bucket, so the order is
// the sequential one whatever the number of threads.
template <class Key, class Place>
void CountingSort(size_t n, size_t buckets, int threads, Key&& key, Place&& place)
{
    const auto parts = static_cast<size_t>(std::max(threads, 1));
    std::vector<uint32_t> count(parts * buckets, 0u);
    ParallelRanges(n, threads, [&](size_t b, size_t e, int part) {
        uint32_t* c = count.data() + static_cast<size_t>(part) * buckets;
        for (size_t i = b; i < e; ++i) ++c[key(i)];
    });
    uint32_t at = 0;
    for (size_t k = 0; k < buckets; ++k)
        for (size_t part = 0; part < parts; ++part) {
            uint32_t& c = count[part * buckets + k];
            const uint32_t here = c;
            c = at;
            at += here;
        }
    ParallelRanges(n, threads, [&](size_t b, size_t e, int part) {
        uint32_t* c = count.data() + static_cast<size_t>(part) * buckets;
        for (size_t i = b; i < e; ++i) place(i, c[key(i)]++);
    });
}

}  // namespace zel_scalable
