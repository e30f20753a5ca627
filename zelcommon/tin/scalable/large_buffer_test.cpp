#include "tin/scalable/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

using zel_scalable::LargeVector;

// The process's mapped size in kB: a mapping left behind (or a trimmed end not unmapped)
// shows here.
long MappedKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

TEST(LargeBuffer, MappedArraysKeepTheirContentsThroughGrowthAndAreAligned)
{
    // 24 MB: past the size from which arrays get their own mapping.
    const size_t n = 6u << 20;
    LargeVector<int32_t> v;
    v.reserve(n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % zel_scalable::large_pages::kHuge, 0u);
    for (size_t i = 0; i < n; ++i) v.push_back(static_cast<int32_t>(i * 7));
    // Growing moves the contents to a second, larger mapping.
    v.push_back(-1);
    ASSERT_EQ(v.size(), n + 1);
    for (size_t i = 0; i < n; i += 4093) ASSERT_EQ(v[i], static_cast<int32_t>(i * 7)) << i;
    EXPECT_EQ(v[n - 1], static_cast<int32_t>((n - 1) * 7));
    EXPECT_EQ(v.back(), -1);
    // Small arrays come from the heap and work as ever.
    LargeVector<double> small = {1.5, 2.5};
    small.resize(1000, 3.0);
    EXPECT_EQ(small[1], 2.5);
    EXPECT_EQ(small[999], 3.0);
}

TEST(LargeBuffer, MappingsAreReturnedWhole)
{
    {
        LargeVector<char> warm(40u << 20);  // anything the first use sets up stays out of the count
    }
    const long before = MappedKb();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 20; ++round) {
        LargeVector<char> a(17u << 20), b((33u << 20) + 12345);
        a[a.size() - 1] = 1;
        b[b.size() - 1] = 2;
        EXPECT_EQ(a.back() + b.back(), 3);
    }
    // Twenty rounds that each left a trimmed end of up to 2 MB would add 40 MB or more.
    EXPECT_LT(MappedKb() - before, 8 * 1024);
}

}  // namespace
