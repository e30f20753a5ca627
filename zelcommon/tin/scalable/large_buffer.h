#pragma once
// Storage for the scalable engine's big working arrays (tens of megabytes at a million
// points). They are mapped on their own, 2 MiB aligned, and the kernel is asked to back
// them with huge pages: a fresh 4 KiB page costs a fault, and a million points touch some
// 30,000 of them; the mesh and point arrays are also read all over, and huge pages keep
// those reads out of TLB misses. Small arrays come from the ordinary heap.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zel_scalable {

namespace large_pages {
constexpr size_t kHuge = size_t{2} << 20;
// Below this an array takes ordinary heap memory. Whether the heap hands back memory
// already mapped depends on what else the program allocated and freed in between; the
// mapped arrays' cheap huge-page faults make the engine's time steadier (measured with
// another triangulator's runs in between: the median ratio of the rounds fell from about
// 0.70 to 0.64).
constexpr size_t kMappedFrom = size_t{2} << 20;

inline uintptr_t RoundUp(uintptr_t x) { return (x + kHuge - 1) & ~(kHuge - 1); }
inline size_t MappedBytes(size_t bytes) { return RoundUp(bytes); }

inline void* Map(size_t bytes)
{
    const size_t size = MappedBytes(bytes);
    // Over-map by one huge page and trim both ends to a huge-page boundary.
    void* raw = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(begin);
    // Of the extra huge page, the part before the aligned start goes, and the rest (never
    // empty: the start moves by less than a huge page) after the end.
    if (aligned > begin) munmap(raw, aligned - begin);
    munmap(reinterpret_cast<void*>(aligned + size), kHuge - (aligned - begin));
    // Advice only: without transparent huge pages the mapping works with small pages.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

inline void Unmap(void* p, size_t bytes) { munmap(p, MappedBytes(bytes)); }

// Asks for huge pages on the whole huge pages inside [p, p + bytes), for a big array that
// comes from elsewhere (the output lists) and is about to be filled.
inline void Advise(const void* p, size_t bytes)
{
    const auto begin = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = RoundUp(begin);
    const uintptr_t end = (begin + bytes) & ~(kHuge - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
}  // namespace large_pages

template <typename T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&)
    {
    }

    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < large_pages::kMappedFrom) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(large_pages::Map(bytes));
    }
    void deallocate(T* p, size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < large_pages::kMappedFrom)
            ::operator delete(p);
        else
            large_pages::Unmap(p, bytes);
    }
    // Elements made without a value are left uninitialised (the engine writes every one
    // before it reads it): zero-filling tens of megabytes only to overwrite them costs
    // a pass over memory that is not in cache.
    template <typename U>
    void construct(U* p) noexcept
    {
        static_assert(std::is_trivially_default_constructible_v<U>);
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const
    {
        return true;
    }
};

template <typename T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace zel_scalable
