#include <model/core/ProgramHeap.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

constexpr std::size_t mib = std::size_t(1) << 20;

struct HeapFigures
{
    std::size_t own_pages = 0; // the heap's own pages, taken from the system and kept
    std::size_t mapped = 0;    // blocks mapped one by one
};

HeapFigures heap_figures()
{
    const struct mallinfo2 info = ::mallinfo2();
    return {info.arena, info.hblkhd};
}

// Under the address sanitizer its own heap stands in for the general one and takes no settings.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool general_heap = false;
#else
constexpr bool general_heap = true;
#endif

// Blocks up to large_block_bytes come from the heap's own pages, which stay with the program when
// the block is freed; larger blocks are mapped and go back to the system when freed, as before.
TEST(ProgramHeapTest, LargeBlocksComeFromTheHeapsPagesAndStayWithTheProgram)
{
    if (!general_heap)
        GTEST_SKIP() << "the sanitizer's heap stands in for the general heap";
    program_heap::tune();
    const struct
    {
        const char* label;
        std::size_t bytes;
        bool from_own_pages;
    } cases[] = {
        {"a block of 24 MiB", 24 * mib, true},
        {"a block of 1 MiB", 1 * mib, true},
        {"a block beyond the largest", program_heap::large_block_bytes + 8 * mib, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const HeapFigures before = heap_figures();
        auto* block = static_cast<char*>(std::malloc(c.bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, c.bytes);
        const HeapFigures held = heap_figures();
        std::free(block);
        const HeapFigures after = heap_figures();
        if (c.from_own_pages) {
            EXPECT_EQ(held.mapped, before.mapped);
            EXPECT_GE(held.own_pages, c.bytes);
            EXPECT_EQ(after.own_pages, held.own_pages) << "the freed block went back to the system";
        } else {
            EXPECT_GE(held.mapped, before.mapped + c.bytes);
            EXPECT_EQ(after.mapped, before.mapped);
        }
    }
}

} // namespace
