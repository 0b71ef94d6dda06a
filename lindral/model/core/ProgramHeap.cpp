#include <model/core/ProgramHeap.h>

#include <malloc.h>

void program_heap::tune()
{
    // A sanitizer's heap takes neither setting: nothing to do there.
    static_cast<void>(::mallopt(M_MMAP_THRESHOLD, static_cast<int>(large_block_bytes)));
    static_cast<void>(::mallopt(M_TRIM_THRESHOLD, static_cast<int>(large_block_bytes)));
}
