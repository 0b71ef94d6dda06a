#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

TEST(sTickTest, UpdateTakesTheNextTick)
{
    sTick a;
    EXPECT_EQ((unsigned long)a, 0UL);
    const unsigned long before = sTick::current();
    a.update();
    EXPECT_EQ((unsigned long)a, before + 1);
    EXPECT_EQ(sTick::current(), before + 1);
    sTick b;
    b.update();
    EXPECT_GT(b, a);
    EXPECT_EQ(sTick::advance(), before + 3);
}

// Attributes are made and changed on the search thread and the window's at once: every change
// still takes a tick of its own, and the counter counts each one.
TEST(sTickTest, TicksTakenOnTwoThreadsAtOnceAreAllDistinct)
{
    const int per_thread = 20000;
    const unsigned long before = sTick::current();
    std::vector<unsigned long> ticks[2];
    const auto take = [&](std::vector<unsigned long>& into) {
        sTick tick;
        for (int i = 0; i < per_thread; ++i) {
            tick.update();
            into.push_back(tick);
        }
    };
    std::thread other(take, std::ref(ticks[1]));
    take(ticks[0]);
    other.join();

    EXPECT_EQ(sTick::current(), before + 2 * per_thread);
    std::vector<unsigned long> all = ticks[0];
    all.insert(all.end(), ticks[1].begin(), ticks[1].end());
    for (const std::vector<unsigned long>& one : ticks)
        EXPECT_TRUE(std::is_sorted(one.begin(), one.end())) << "a thread's ticks only grow";
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a tick taken twice";
    EXPECT_GT(all.front(), before);
    EXPECT_LE(all.back(), before + 2 * per_thread);
}
