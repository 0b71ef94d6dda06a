/*
 * One shared counter, advanced atomically but giving no ordering to other memory.
 */
#include <kesto/sTick.h>

constinit std::atomic<unsigned long> sTick::current_tick{0};

unsigned long sTick::current()
{
    return current_tick.load(std::memory_order_relaxed);
}

unsigned long sTick::advance()
{
    return current_tick.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned long sTick::advance(unsigned long n)
{
    // From 5, n = 3 leaves the counter at 8 and returns 6.
    return current_tick.fetch_add(n, std::memory_order_relaxed) + 1;
}
