#include <kesto/SlabSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// This program takes no slab but its own: the pools of the object store are not used here, so
// the first slab taken opens the first region.

namespace {

constexpr std::size_t alignment = 16;

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// The flags the system keeps for the mapping that holds p ("hg": marked for huge pages), from
// the process's own map; empty when no mapping holds p.
std::string mapping_flags(const void* p)
{
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long long from = 0;
        unsigned long long to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' &&
            line.find(':') > line.find(' ')) {
            inside = address(p) >= from && address(p) < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return {};
}

bool marked_for_huge_pages(const void* p)
{
    return mapping_flags(p).find(" hg ") != std::string::npos;
}

// First in this file: it needs the first regions.
TEST(SlabSourceTest, FirstRegionsStaySmallPagesAndTheNextAreMarkedForHugePages)
{
    ASSERT_EQ(kesto_slabs::bytes_taken(), 0U) << "a slab was taken before this test";
    constexpr std::size_t slab = 65536;
    const std::size_t small_page_bytes =
        kesto_slabs::small_page_regions * kesto_slabs::region_bytes;
    void* first = kesto_slabs::take(slab);
    ASSERT_FALSE(mapping_flags(first).empty());
    EXPECT_FALSE(marked_for_huge_pages(first));
    void* last_small = first;
    while (kesto_slabs::bytes_taken() + slab <= small_page_bytes)
        last_small = kesto_slabs::take(slab);
    EXPECT_FALSE(marked_for_huge_pages(last_small));
    void* later = first;
    while (kesto_slabs::bytes_taken() < small_page_bytes + 2 * slab)
        later = kesto_slabs::take(slab);
    EXPECT_TRUE(marked_for_huge_pages(later));
    EXPECT_FALSE(marked_for_huge_pages(first));
    EXPECT_FALSE(marked_for_huge_pages(last_small));
    // The later regions start on a multiple of their size, where a huge page can lie.
    const std::uintptr_t region_start =
        address(later) & ~std::uintptr_t(kesto_slabs::region_bytes - 1);
    EXPECT_TRUE(marked_for_huge_pages(reinterpret_cast<const void*>(region_start)));
}

// Each slab aligned as the heap aligns its blocks, zero-filled, and right after the one before,
// also where it runs on into a new region or takes several; its size counted in bytes_taken.
TEST(SlabSourceTest, SlabsAreAlignedZeroFilledAndLaidSideBySide)
{
    constexpr std::size_t region = kesto_slabs::region_bytes;
    const struct
    {
        std::size_t asked;
        std::size_t bytes; // the bytes it takes
    } slabs[] = {{1, 16},
                 {15, 16},
                 {16, 16},
                 {17, 32},
                 {24, 32},
                 {1000, 1008},
                 {4096, 4096},
                 {65544, 65552},
                 {0, 16},
                 {40, 48},
                 {2 * region + 100, 2 * region + 112},
                 {8, 16},
                 {region, region}};
    char* previous_end = nullptr;
    for (const auto& c : slabs) {
        SCOPED_TRACE("slab of " + std::to_string(c.asked) + " bytes");
        const std::size_t before = kesto_slabs::bytes_taken();
        auto* slab = static_cast<char*>(kesto_slabs::take(c.asked));
        ASSERT_NE(slab, nullptr);
        EXPECT_EQ(address(slab) % alignment, 0U);
        EXPECT_EQ(std::count(slab, slab + c.bytes, '\0'), static_cast<long>(c.bytes));
        std::memset(slab, 0x5a, c.bytes);
        EXPECT_EQ(kesto_slabs::bytes_taken() - before, c.bytes);
        if (previous_end)
            EXPECT_EQ(slab, previous_end);
        previous_end = slab + c.bytes;
    }
}

// Threads taking slabs at once get slabs that never overlap, each whole.
TEST(SlabSourceTest, SlabsTakenOnManyThreadsNeverOverlap)
{
    constexpr int threads = 4;
    constexpr int slabs_each = 300;
    constexpr std::size_t bytes = 4096;
    std::vector<std::vector<char*>> taken(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &taken] {
            for (int i = 0; i < slabs_each; ++i) {
                auto* slab = static_cast<char*>(kesto_slabs::take(bytes));
                std::memset(slab, t + 1, bytes);
                taken[static_cast<std::size_t>(t)].push_back(slab);
            }
        });
    for (auto& worker : workers)
        worker.join();
    std::vector<std::pair<char*, int>> all;
    for (int t = 0; t < threads; ++t)
        for (char* slab : taken[static_cast<std::size_t>(t)]) {
            EXPECT_EQ(std::count(slab, slab + bytes, static_cast<char>(t + 1)),
                      static_cast<long>(bytes));
            all.emplace_back(slab, t);
        }
    std::sort(all.begin(), all.end());
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i].first, all[i - 1].first + bytes);
}

} // namespace
