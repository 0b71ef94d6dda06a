#include <kesto/SlabSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// This program takes no slab but its own: the pools of the object store are not used here, so
// the first slab taken opens the first region.
//
// Built with KESTO_PAGE_MEMORY_PORTABLE, the program holds a slab source of its own whose
// memory comes from the standard heap instead of the system's mappings: the same slabs, but
// every region's pages filled in when it is made.

#ifdef KESTO_PAGE_MEMORY_PORTABLE

namespace {
// The bytes at the start of each block handed to the slab source that are left dirty, so that a
// source that took the heap's memory as zero-filled shows it: two regions, not the gigabyte, so
// that the program does not write all of it.
constexpr std::size_t dirty_bytes = 2 * kesto_slabs::region_bytes;
int heap_asides = 0;
} // namespace

// The heap's blocks hold whatever they held before: this one hands out the slab source's
// addresses (taken with the aligned form that does not throw) with their first bytes written.
void* operator new(std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept
{
    const auto alignment = static_cast<std::size_t>(align);
    const std::size_t whole = (bytes + alignment - 1) / alignment * alignment;
    void* block = std::aligned_alloc(alignment, whole);
    if (block) {
        ++heap_asides;
        std::memset(block, 0xa5, std::min(whole, dirty_bytes));
    }
    return block;
}

// The sanitizers end the program when the heap has no more memory, also for the forms of
// operator new that do not throw, unless told to return null as they should: the source then
// takes only what a slab needs.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

#endif

namespace {

constexpr std::size_t alignment = 16;

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

#ifdef KESTO_PAGE_MEMORY_PORTABLE

// First in this file: it needs the first regions, taken from the heap with their bytes dirty.
TEST(SlabSourceTest, SlabsFromTheHeapAreZeroFilled)
{
    ASSERT_EQ(kesto_slabs::bytes_taken(), 0U) << "a slab was taken before this test";
    constexpr std::size_t slab = 65536;
    std::size_t index = 0;
    while (kesto_slabs::bytes_taken() < dirty_bytes) {
        SCOPED_TRACE("slab " + std::to_string(index++));
        auto* s = static_cast<char*>(kesto_slabs::take(slab));
        ASSERT_EQ(std::count(s, s + slab, '\0'), static_cast<long>(slab));
    }
    EXPECT_GE(heap_asides, 1) << "the slabs did not come from the heap's aligned blocks";
}

#else

// Whether the page that holds p is in memory: filled in already, not waiting for its first write.
bool page_in_memory(const void* p)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char in_memory = 0;
    if (::mincore(reinterpret_cast<void*>(address(p) & ~(page - 1)), 1, &in_memory) != 0)
        return false;
    return (in_memory & 1) != 0;
}

// Whether the addresses at p are made into memory the program may write: the addresses set
// aside and not yet made are mapped without access.
bool is_made(const void* p)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long from = 0;
        unsigned long long to = 0;
        char permissions[5] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, permissions) == 3 &&
            address(p) >= from && address(p) < to)
            return permissions[0] == 'r' && permissions[1] == 'w';
    }
    return false;
}

// Whether the page that holds p comes into memory within a few seconds, without being touched.
bool comes_into_memory(const void* p)
{
    for (int tries = 0; tries < 5000; ++tries) {
        if (page_in_memory(p))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// First in this file: it needs the first regions. The test only reads the pages it asks about.
TEST(SlabSourceTest, RegionsAfterTheFirstFewAreFilledInWhenMade)
{
    ASSERT_EQ(kesto_slabs::bytes_taken(), 0U) << "a slab was taken before this test";
    constexpr std::size_t slab = 65536;
    constexpr std::size_t region = kesto_slabs::region_bytes;
    const std::size_t filled_as_written = kesto_slabs::regions_filled_as_written * region;
    auto* first = static_cast<char*>(kesto_slabs::take(slab));
    // The rest of the first region: no page of it written yet, none in memory.
    EXPECT_FALSE(page_in_memory(first + slab));
    EXPECT_FALSE(page_in_memory(first + region - 1));
    auto* last_as_written = first;
    while (kesto_slabs::bytes_taken() + slab <= filled_as_written)
        last_as_written = static_cast<char*>(kesto_slabs::take(slab));
    EXPECT_FALSE(page_in_memory(last_as_written + slab / 2));
    auto* later = static_cast<char*>(kesto_slabs::take(slab));
    // The whole of the next region is in memory as soon as it is made, before any write.
    EXPECT_TRUE(page_in_memory(later));
    EXPECT_TRUE(page_in_memory(later + slab - 1));
    EXPECT_TRUE(page_in_memory(first + filled_as_written + region - 1));
    // The region after it is made only once this one is half used: a read that ends early in a
    // region holds no region more than it uses.
    char* ahead = first + filled_as_written + region;
    while (kesto_slabs::bytes_taken() + slab <= filled_as_written + region / 2) {
        (void)kesto_slabs::take(slab);
        ASSERT_FALSE(is_made(ahead)) << "made with " << kesto_slabs::bytes_taken() << " bytes taken";
    }
    (void)kesto_slabs::take(slab);
    ASSERT_TRUE(is_made(ahead));
    // Then it is filled in behind, without a write of this program's: in memory soon, and still
    // all zeros; the one after that is not made yet.
    EXPECT_TRUE(comes_into_memory(ahead));
    EXPECT_TRUE(comes_into_memory(ahead + region - 1));
    EXPECT_EQ(std::count(ahead, ahead + region, '\0'), static_cast<long>(region));
    EXPECT_FALSE(page_in_memory(ahead + region));
}

#endif

// Slabs written in the region made ahead while it is being filled in behind keep what was
// written: filling a page in never writes it.
TEST(SlabSourceTest, SlabsWrittenInARegionFilledInBehindKeepTheirBytes)
{
    constexpr std::size_t slab = 4096;
    std::vector<char*> written;
    for (std::size_t i = 0; i < 3 * kesto_slabs::region_bytes / slab; ++i) {
        auto* s = static_cast<char*>(kesto_slabs::take(slab));
        std::memset(s, static_cast<int>(i % 250 + 1), slab);
        written.push_back(s);
    }
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(std::count(written[i], written[i] + slab, static_cast<char>(i % 250 + 1)),
                  static_cast<long>(slab))
            << "slab " << i;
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
        if (previous_end) {
            EXPECT_EQ(slab, previous_end);
        }
        previous_end = slab + c.bytes;
    }
}

// A slab larger than any system maps is refused, not wrapped round to a small one.
TEST(SlabSourceTest, SlabBeyondWhatTheSystemMapsIsRefused)
{
    const std::size_t before = kesto_slabs::bytes_taken();
    for (const std::size_t bytes : {SIZE_MAX, SIZE_MAX - 8, SIZE_MAX / 2})
        EXPECT_THROW(static_cast<void>(kesto_slabs::take(bytes)), std::bad_alloc) << bytes;
    EXPECT_EQ(kesto_slabs::bytes_taken(), before);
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

// Limits this process's addresses to what it uses and 256 MiB more, less than the gigabyte the
// source sets aside at a time, and takes a slab: ends with 0 when it got one, 1 when the source
// refused it, 2 when the limit could not be set.
[[noreturn]] void take_a_slab_with_few_addresses()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const auto in_use = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const rlim_t limit = in_use + (std::size_t(256) << 20);
    const rlimit addresses{limit, limit};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &addresses) != 0)
        std::_Exit(2);
    try {
        auto* slab = static_cast<char*>(kesto_slabs::take(65536));
        std::memset(slab, 1, 65536);
        std::_Exit(0);
    } catch (const std::bad_alloc&) {
        std::_Exit(1);
    }
}

// A process whose addresses are limited still gets the slabs its memory allows. Run in a fresh
// process of its own (the death tests' "threadsafe" style starts the program again), where no
// addresses were set aside yet.
TEST(SlabSourceTest, AProcessWithFewAddressesStillGetsItsSlabs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(take_a_slab_with_few_addresses(), ::testing::ExitedWithCode(0), "");
}

} // namespace
