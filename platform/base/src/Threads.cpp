#include <platform/Threads.h>

#include <pthread.h>
#include <sched.h>

void start_beside_caller(std::thread& thread)
{
    if (!thread.joinable())
        return;
    const int here = sched_getcpu();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (here < 0 || pthread_getaffinity_np(thread.native_handle(), sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t elsewhere = allowed;
    CPU_CLR(here, &elsewhere);
    if (CPU_COUNT(&elsewhere) == 0)
        return;
    // Leaving the caller's processor out moves the waiting thread at once; allowing it again
    // leaves the thread where it went.
    if (pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere) == 0)
        static_cast<void>(pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed));
}
