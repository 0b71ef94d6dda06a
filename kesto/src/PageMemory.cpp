#include "PageMemory.h"

#if __has_include(<sys/mman.h>) && !defined(KESTO_PAGE_MEMORY_PORTABLE)
#define KESTO_PAGE_MEMORY_MAPPED 1
#else
#define KESTO_PAGE_MEMORY_MAPPED 0
#endif

#if KESTO_PAGE_MEMORY_MAPPED

#include <cerrno>
#include <cstdint>

#include <sys/mman.h>

// The system places a mapping on a page, so `align` more is mapped and the ends cut off.
char* kesto_pages::set_aside(std::size_t bytes, std::size_t align)
{
    void* mapped = ::mmap(nullptr, bytes + align, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aside = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + align - 1) &
                                          ~std::uintptr_t(align - 1));
    if (aside > start)
        ::munmap(start, static_cast<std::size_t>(aside - start));
    char* mapped_end = start + bytes + align;
    if (mapped_end > aside + bytes)
        ::munmap(aside + bytes, static_cast<std::size_t>(mapped_end - (aside + bytes)));
    return aside;
}

bool kesto_pages::make(char* start, std::size_t bytes, bool at_once)
{
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | (at_once ? MAP_POPULATE : 0);
    return ::mmap(start, bytes, PROT_READ | PROT_WRITE, flags, -1, 0) != MAP_FAILED;
}

bool kesto_pages::fills_in()
{
    return true;
}

bool kesto_pages::fill_in(char* start, std::size_t bytes)
{
    return ::madvise(start, bytes, MADV_POPULATE_WRITE) == 0 ||
           (errno != EINVAL && errno != ENOSYS);
}

#else

#include <cstring>
#include <new>

// Taken from the heap and never given back, as slabs are not: the addresses are the memory.
char* kesto_pages::set_aside(std::size_t bytes, std::size_t align)
{
    return static_cast<char*>(::operator new(bytes, std::align_val_t(align), std::nothrow));
}

// The heap's memory holds whatever it held; written now, its pages are all filled in.
bool kesto_pages::make(char* start, std::size_t bytes, bool /*at_once*/)
{
    std::memset(start, 0, bytes);
    return true;
}

bool kesto_pages::fills_in()
{
    return false;
}

bool kesto_pages::fill_in(char* /*start*/, std::size_t /*bytes*/)
{
    return false;
}

#endif
