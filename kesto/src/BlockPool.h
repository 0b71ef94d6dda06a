#pragma once

#include <kesto/SlabSource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

// Blocks of one size kept for reuse. Each thread keeps its own list of free blocks; the slabs
// they are cut from (taken from kesto_slabs, beside those of every other size) stay listed for
// the whole run and are never given back, so that a block freed on another thread than the one
// that took it is simply reused there, and nothing is lost when a thread ends. Under the address
// sanitizer every block comes from the general heap, so that it still sees every use of a freed
// block.
//
// A tree going away gives its blocks back in the order it is torn down, which may be far from
// the order of their addresses, and the next tree, taking them from the front of the list, would
// have its blocks strewn over every slab: a walk over it would miss the cache at nearly every
// block. After a long run of blocks given back, the run (the front of the list) is put in address
// order before the next block is taken, so that blocks taken one after the other lie side by
// side; unless the run already left it so, stretch by stretch. Only the run is sorted, ahead of
// the rest of the list as it stands: each sort costs a few steps for each block of its run, also
// when a tree going away takes a block now and then (an array shrinking as its children go) and
// so ends one run and starts the next.
namespace kesto_pool {

// GCC names the address sanitizer by a macro, clang (before 15) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KESTO_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTO_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KESTO_UNDER_ADDRESS_SANITIZER)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

template <std::size_t BlockSize> class BlockPool
{
    static_assert(BlockSize >= sizeof(void*) && BlockSize % alignof(void*) == 0,
                  "a free block holds the next one");

public:
    static void* take()
    {
        if constexpr (!pooled)
            return ::operator new(BlockSize);
        FreeBlock*& head = free_blocks();
        Counts& counts = thread_counts();
        // The usual case, a block taken after another, costs a few instructions; the first
        // after blocks given back, or from an empty list, takes the way round.
        if (counts.given_back_in_a_row != 0 || !head) [[unlikely]]
            return take_after_gifts(head, counts);
        FreeBlock* block = head;
        head = block->next;
        return block;
    }

    static void give_back(void* p) noexcept
    {
        if constexpr (!pooled) {
            ::operator delete(p);
            return;
        }
        FreeBlock*& head = free_blocks();
        auto* block = static_cast<FreeBlock*>(p);
        Counts& counts = thread_counts();
        if (!counts.continues_a_stretch(reinterpret_cast<std::uintptr_t>(block)))
            ++counts.out_of_order_in_a_row;
        block->next = head;
        head = block;
        ++counts.given_back_in_a_row;
    }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    // A thread's slabs of a size grow with what it has taken for the size so far: each takes
    // about the square root of 32 times those bytes, a power of two from 1 KiB up to 64 KiB (one
    // block at least). The pool's last slab, of which part may stay unused, and the heap's
    // header of each slab then together cost the least: a pool that few blocks are taken from,
    // such as that of a rare size of array, holds little it does not use, and a large one costs
    // few calls for slabs. Each slab ends with the link to the slab made before it, and the slab
    // with its link and a heap's header would fill whole 16-byte units of those bytes.
    static constexpr std::size_t smallest_slab_bytes = 1024;
    static constexpr std::size_t largest_slab_bytes = 65536;
    static constexpr std::size_t slab_overhead = 2 * sizeof(void*);
    static constexpr std::size_t blocks_in_slab(std::size_t bytes_taken)
    {
        std::size_t bytes = smallest_slab_bytes;
        while (bytes < largest_slab_bytes && bytes * bytes < 32 * bytes_taken)
            bytes *= 2;
        std::size_t blocks = (bytes - slab_overhead) / BlockSize;
        if (blocks > 1 && blocks * BlockSize % (2 * sizeof(void*)) != 0)
            --blocks;
        return std::max<std::size_t>(blocks, 1);
    }
    // Blocks given back one after the other, with none taken between: a tree going away.
    static constexpr std::size_t long_run = 1024;
    // A run given back nearly in the reverse order of its addresses (a tree going away in the
    // reverse of the order it was made, as a tree is deleted) leaves the list in address order
    // in stretches of about this many blocks at least: it is not sorted. So also a run of a few
    // such stretches given back turn about, as a tree goes whose members were made in separate
    // passes (read, then completed): the next tree takes each stretch in address order. A
    // document read and then completed by several passes, each adding attributes of its own to
    // every element, gives back up to eight such stretches at once; a sort of its hundreds of
    // thousands of blocks would cost more than all the walks it spares.
    static constexpr std::size_t stretch = 64;
    static constexpr std::size_t stretches = 8;

    static FreeBlock*& free_blocks()
    {
        // The library is loaded with the program, so its few thread-local words can sit in the
        // static block: reaching them then costs no call per block.
        thread_local FreeBlock* head __attribute__((tls_model("initial-exec"))) = nullptr;
        return head;
    }

    struct Counts
    {
        std::size_t slab_bytes = 0; // the bytes of the slabs this thread made
        std::size_t given_back_in_a_row = 0; // since a block was last taken
        // Of those, the ones that went on none of the stretches the run made so far.
        std::size_t out_of_order_in_a_row = 0;
        // The lowest block of each stretch of the run, each going down in address (0: none).
        std::uintptr_t stretch_ends[stretches] = {};
        std::size_t last_stretch = 0; // the stretch the block before went on

        // Whether the block, given back, goes on a stretch of the run: the one ending closest
        // above it, or a new one while there is room; else it replaces the lowest stretch.
        bool continues_a_stretch(std::uintptr_t block) noexcept
        {
            // A tree goes away in the reverse of the order its blocks were taken: the block
            // mostly lies right below the one given back before it, and then no other stretch
            // can end between the two.
            if (stretch_ends[last_stretch] == block + BlockSize) {
                stretch_ends[last_stretch] = block;
                return true;
            }
            std::size_t above = stretches;
            std::size_t lowest = 0;
            for (std::size_t i = 0; i < stretches; ++i) {
                const std::uintptr_t end = stretch_ends[i];
                if (end > block && (above == stretches || end < stretch_ends[above]))
                    above = i;
                if (end < stretch_ends[lowest])
                    lowest = i;
            }
            if (above != stretches) {
                stretch_ends[above] = block;
                last_stretch = above;
                return true;
            }
            const bool room = stretch_ends[lowest] == 0;
            stretch_ends[lowest] = block;
            last_stretch = lowest;
            return room;
        }
    };

    static Counts& thread_counts()
    {
        thread_local Counts counts __attribute__((tls_model("initial-exec")));
        return counts;
    }

    // A radix sort of the numbers of the first `count` blocks from the lowest address, a few
    // passes of 11 bits each: a run of 100,000 blocks takes a few passes over it, where a
    // comparing sort would cost more than the walks it saves. The blocks after them follow as
    // they were.
    static void sort_by_address(FreeBlock*& head, std::size_t count) noexcept
    {
        constexpr int bits = 11;
        constexpr std::size_t digits = std::size_t(1) << bits;
        std::vector<std::uintptr_t> blocks;
        std::vector<std::uintptr_t> sorted;
        std::vector<std::size_t> starts;
        FreeBlock* rest = head;
        try {
            starts.resize(digits + 1);
            blocks.reserve(count);
            for (; rest && blocks.size() < count; rest = rest->next)
                blocks.push_back(reinterpret_cast<std::uintptr_t>(rest));
            sorted.resize(blocks.size());
        } catch (const std::bad_alloc&) {
            return; // left in its order: only slower
        }
        if (blocks.empty())
            return;
        const std::uintptr_t low = *std::min_element(blocks.begin(), blocks.end());
        const std::uintptr_t high = *std::max_element(blocks.begin(), blocks.end());
        const std::uintptr_t span = (high - low) / BlockSize;
        for (int shift = 0; shift < 64 && (shift == 0 || (span >> shift) != 0); shift += bits) {
            auto digit = [low, shift](std::uintptr_t block) {
                return ((block - low) / BlockSize >> shift) & (digits - 1);
            };
            std::fill(starts.begin(), starts.end(), 0);
            for (std::uintptr_t block : blocks)
                ++starts[digit(block) + 1];
            for (std::size_t i = 1; i <= digits; ++i)
                starts[i] += starts[i - 1];
            for (std::uintptr_t block : blocks)
                sorted[starts[digit(block)]++] = block;
            blocks.swap(sorted);
        }
        head = rest;
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
            auto* free_block = reinterpret_cast<FreeBlock*>(*block);
            free_block->next = head;
            head = free_block;
        }
    }

#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    static void* take_after_gifts(FreeBlock*& head, Counts& counts)
    {
        if (counts.given_back_in_a_row >= long_run &&
            counts.out_of_order_in_a_row * stretch > counts.given_back_in_a_row)
            sort_by_address(head, counts.given_back_in_a_row);
        counts.given_back_in_a_row = 0;
        counts.out_of_order_in_a_row = 0;
        std::fill(std::begin(counts.stretch_ends), std::end(counts.stretch_ends), 0);
        if (!head)
            add_slab(head, counts);
        FreeBlock* block = head;
        head = block->next;
        return block;
    }

    static void add_slab(FreeBlock*& head, Counts& counts)
    {
        const std::size_t blocks = blocks_in_slab(counts.slab_bytes);
        char* slab = static_cast<char*>(kesto_slabs::take(blocks * BlockSize + sizeof(void*)));
        {
            // The slabs of the size, each linked to the one before: never destroyed, as blocks of
            // globals may be freed after every other destructor.
            static void* last_slab = nullptr;
            static auto* lock = new std::mutex();
            const std::lock_guard<std::mutex> guard(*lock);
            std::memcpy(slab + blocks * BlockSize, &last_slab, sizeof last_slab);
            last_slab = slab;
        }
        for (std::size_t i = blocks; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * BlockSize);
            block->next = head;
            head = block;
        }
        counts.slab_bytes += blocks * BlockSize;
    }
};

} // namespace kesto_pool
