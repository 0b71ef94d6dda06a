/*
 * Puts a simple and a smart count through the same connects and disconnects by way of their base
 * class, and pins what they return before and after can_destroy.
 */
#include <kesto/RefCount.h>

#include <gtest/gtest.h>

namespace {

TEST(RefCountTest, CountsReportTheirHandlesAndRefuseOnceDisabled)
{
    struct NoHandle : RefCountRef
    {
        void disable_ref(const RefCount*) override {}
    } a, b;
    SimpleRefCount simple;
    SmartRefCount smart;
    for (RefCount* count : {static_cast<RefCount*>(&simple), static_cast<RefCount*>(&smart)}) {
        EXPECT_EQ(count->connect_ref(&a), 1);
        EXPECT_EQ(count->connect_ref(&b), 2);
        EXPECT_EQ(count->disconnect_ref(&a), 1);
        // The first can_destroy succeeds although b is still connected; from then on connecting
        // and disconnecting give -1.
        EXPECT_TRUE(count->can_destroy());
        EXPECT_EQ(count->connect_ref(&a), -1);
        EXPECT_EQ(count->disconnect_ref(&a), -1);
        EXPECT_EQ(count->disconnect_ref(&b), -1);
        EXPECT_FALSE(count->can_destroy());
    }
    EXPECT_EQ(simple.get_refcount(), -123);
    EXPECT_EQ(smart.get_refcount(), -1);
}

} // namespace
