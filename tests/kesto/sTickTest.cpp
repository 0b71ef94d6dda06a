#include <kesto/kesto.h>

#include <gtest/gtest.h>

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
