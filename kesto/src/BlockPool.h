#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

// Blocks of one size kept for reuse. Each thread keeps its own list of free blocks; the slabs
// they are cut from stay listed for the whole run and are never given back to the heap, so that
// a block freed on another thread than the one that took it is simply reused there, and nothing
// is lost when a thread ends. Under the address sanitizer every block comes from the general
// heap, so that it still sees every use of a freed block.
namespace kesto_pool {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

template <std::size_t BlockSize> class BlockPool
{
    static_assert(BlockSize >= sizeof(void*), "a free block holds the next one");

public:
    static void* take()
    {
        if constexpr (!pooled)
            return ::operator new(BlockSize);
        FreeBlock*& head = free_blocks();
        if (!head)
            add_slab(head);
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
        block->next = head;
        head = block;
    }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    static constexpr std::size_t blocks_per_slab = 1024;

    static FreeBlock*& free_blocks()
    {
        // The library is loaded with the program, so its few thread-local words can sit in the
        // static block: reaching them then costs no call per block.
        thread_local FreeBlock* head __attribute__((tls_model("initial-exec"))) = nullptr;
        return head;
    }

    static void add_slab(FreeBlock*& head)
    {
        char* slab = static_cast<char*>(::operator new(blocks_per_slab* BlockSize));
        {
            // Never destroyed: blocks of globals may be freed after every other destructor.
            static auto* lock = new std::mutex();
            static auto* slabs = new std::vector<void*>();
            const std::lock_guard<std::mutex> guard(*lock);
            slabs->push_back(slab);
        }
        for (std::size_t i = blocks_per_slab; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * BlockSize);
            block->next = head;
            head = block;
        }
    }
};

} // namespace kesto_pool
