#pragma once

// Asks the processor to bring the bytes at p into its cache ahead of their use. Only a hint: it
// changes no result, may be given for a null pointer, and is nothing where the compiler offers
// no way to give it.
inline void prefetch_for_read(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}
