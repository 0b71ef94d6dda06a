#include <platform/Threads.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace {

cpu_set_t affinity_of(std::thread& thread)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(pthread_getaffinity_np(thread.native_handle(), sizeof set, &set), 0);
    return set;
}

cpu_set_t own_affinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

// A thread that waits until it may go on and then tells the processor it ran on.
struct Held
{
    std::atomic<bool> go{false};
    std::atomic<int> ran_on{-2};
    std::thread thread{[this] {
        while (!go.load())
            std::this_thread::yield();
        ran_on = sched_getcpu();
    }};

    int finish()
    {
        go = true;
        thread.join();
        return ran_on.load();
    }
};

TEST(StartBesideCallerTest, TheThreadMayRunWhereItsStarterMayAndRuns)
{
    const cpu_set_t mine = own_affinity();
    Held held;
    start_beside_caller(held.thread);
    // Nothing is left pinned: the thread may use every processor its starter may.
    cpu_set_t after = affinity_of(held.thread);
    EXPECT_TRUE(CPU_EQUAL(&after, &mine));
    const int cpu = held.finish();
    EXPECT_GE(cpu, 0);
    EXPECT_TRUE(CPU_ISSET(cpu, &mine));
}

TEST(StartBesideCallerTest, AThreadWithOneProcessorStaysOnIt)
{
    const cpu_set_t mine = own_affinity();
    const int here = sched_getcpu();
    ASSERT_GE(here, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    // Started by a thread held to one processor, the new thread inherits that one alone.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    Held held;
    ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
    start_beside_caller(held.thread);
    cpu_set_t after = affinity_of(held.thread);
    EXPECT_TRUE(CPU_EQUAL(&after, &one));
    EXPECT_EQ(held.finish(), here);
}

TEST(StartBesideCallerTest, AThreadNotRunningIsLeftAlone)
{
    std::thread none;
    start_beside_caller(none);
    EXPECT_FALSE(none.joinable());
}

} // namespace
