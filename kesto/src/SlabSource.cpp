#include <kesto/SlabSource.h>

#include "PageMemory.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t slab_alignment = 16;
// The addresses set aside at a time, so that regions follow one another and a slab may run on
// from one region into the next: only addresses, which take no memory until a region is made
// of them.
constexpr std::size_t reserved_bytes = std::size_t(1) << 30;

struct Source
{
    std::mutex lock;
    char* next = nullptr;     // the free part of the last region
    char* end = nullptr;      // the end of the last region
    char* reserved = nullptr; // the end of the addresses set aside after it
    std::size_t taken = 0;
    std::size_t regions = 0;
};

// Fills in, on a thread of its own, the pages of regions made ahead of need, so that the thread
// taking slabs finds them in memory when it gets there instead of filling them in itself. The
// system fills a page in without writing it: a page already written to stays as it is.
class BehindFiller
{
public:
    // Whether regions can be filled in behind: false once the system refused it (a system that
    // cannot fill in pages without writing them) or the thread could not be started.
    bool works() const { return working.load(std::memory_order_relaxed); }

    // Queues the region to be filled in; false when it cannot be.
    bool fill(char* start, std::size_t bytes)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (!works())
                return false;
            if (!started) {
                try {
                    std::thread(&BehindFiller::run, this).detach();
                } catch (const std::system_error&) {
                    working.store(false, std::memory_order_relaxed);
                    return false;
                }
                started = true;
            }
            queue.emplace_back(start, bytes);
        }
        wake.notify_one();
        return true;
    }

private:
    [[noreturn]] void run()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return !queue.empty(); });
            const std::pair<char*, std::size_t> region = queue.front();
            queue.erase(queue.begin());
            guard.unlock();
            const bool refused = !kesto_pages::fill_in(region.first, region.second);
            guard.lock();
            if (refused)
                working.store(false, std::memory_order_relaxed);
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::pair<char*, std::size_t>> queue;
    bool started = false;
    std::atomic<bool> working{kesto_pages::fills_in()};
};

BehindFiller& behind_filler()
{
    // Never destroyed, as its thread runs until the process ends.
    static auto* filler = new BehindFiller();
    return *filler;
}

Source& source()
{
    // Never destroyed: blocks of globals may be freed, and slabs taken, after every destructor.
    static auto* s = new Source();
    return *s;
}

std::size_t whole_regions(std::size_t bytes)
{
    return (bytes + kesto_slabs::region_bytes - 1) / kesto_slabs::region_bytes *
           kesto_slabs::region_bytes;
}

// Sets `bytes` of addresses aside, starting on a multiple of region_bytes. Null when the system
// has no more addresses to give.
char* set_aside(std::size_t bytes)
{
    return kesto_pages::set_aside(bytes, kesto_slabs::region_bytes);
}

// How the pages of a region come into memory.
enum class Fill {
    as_written, // one by one, as each is first written
    at_once,    // all of them when the region is made
    behind,     // by the filler's thread, while the region waits to be needed
};

// Makes the next `bytes` (whole regions) of the addresses set aside into memory, its pages
// filled in as asked (where the system cannot, they come as they are first written). False
// when too few addresses are left or the system has no more memory.
bool add_regions(Source& s, std::size_t bytes, Fill fill)
{
    if (!s.end || static_cast<std::size_t>(s.reserved - s.end) < bytes)
        return false;
    if (!kesto_pages::make(s.end, bytes, fill == Fill::at_once))
        return false;
    // Where it cannot be filled in behind, its pages come as they are first written.
    if (fill == Fill::behind)
        static_cast<void>(behind_filler().fill(s.end, bytes));
    s.end += bytes;
    s.regions += bytes / kesto_slabs::region_bytes;
    return true;
}

} // namespace

void* kesto_slabs::take(std::size_t bytes)
{
    // More than any system maps: rounded up, it would wrap round to a small slab.
    if (bytes > std::size_t(1) << 56)
        throw std::bad_alloc();
    bytes = bytes == 0 ? slab_alignment : (bytes + slab_alignment - 1) & ~(slab_alignment - 1);
    Source& s = source();
    const std::lock_guard<std::mutex> guard(s.lock);
    const std::size_t rest = static_cast<std::size_t>(s.end - s.next);
    if (bytes > rest) {
        const Fill fill =
            s.regions >= regions_filled_as_written ? Fill::at_once : Fill::as_written;
        if (!add_regions(s, whole_regions(bytes - rest), fill)) {
            // The addresses set aside are used up: the rest of the last region is lost.
            const std::size_t own = whole_regions(bytes);
            std::size_t aside = own > reserved_bytes ? own : reserved_bytes;
            char* start = set_aside(aside);
            if (!start && aside > own) {
                // A process whose addresses are limited may not have a gigabyte to spare, yet
                // still the memory of this slab.
                aside = own;
                start = set_aside(aside);
            }
            if (!start)
                throw std::bad_alloc();
            s.taken += rest;
            s.next = start;
            s.end = start;
            s.reserved = start + aside;
            if (!add_regions(s, own, fill))
                throw std::bad_alloc();
        }
    }
    void* slab = s.next;
    s.next += bytes;
    s.taken += bytes;
    // Past the regions filled in as written, the next region is made before it is needed and
    // filled in behind, once half of the last one is used: filling two megabytes in takes the
    // filler less than the pools take to use one, and a tree that ends early in a region holds
    // no region it does not use. Where it cannot be (no addresses left after this one), the next
    // slab makes its own.
    if (s.regions > regions_filled_as_written &&
        static_cast<std::size_t>(s.end - s.next) < kesto_slabs::region_bytes / 2 &&
        behind_filler().works())
        static_cast<void>(add_regions(s, kesto_slabs::region_bytes, Fill::behind));
    return slab;
}

std::size_t kesto_slabs::bytes_taken()
{
    Source& s = source();
    const std::lock_guard<std::mutex> guard(s.lock);
    return s.taken;
}
