/*
 * Checks that seHub::find returns the earliest live hub of exactly the given type, and that
 * seHubber runs an element function over what lies below that hub.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Counter : public sElementFunction
{
public:
    void process(sElement*) override { ++processed; }
    void start() override { ++starts; }
    int processed = 0;
    int starts = 0;
};

} // namespace

TEST(seHubTest, FindGivesTheFirstHubOfExactlyTheType)
{
    const sType base("seHubTest.base");
    const sType derived("seHubTest.derived");
    // Without this relation the lookups of base below would only show that unrelated types differ.
    ASSERT_EQ(sElement::register_type(derived, base), 0);
    EXPECT_EQ(seHub::find(base), nullptr);
    {
        seHub derived_hub(derived);
        EXPECT_EQ(seHub::find(base), nullptr) << "a derived type is no match";
        // Named by string here and by sType next, yet both hubs have one type, so creation order
        // decides.
        seHub first("seHubTest.base");
        seHub second(base);
        EXPECT_EQ(seHub::find(base), &first);
        EXPECT_EQ(seHub::find("seHubTest.base"), &first);
        EXPECT_EQ(seHub::find(derived), &derived_hub);
    }
    EXPECT_EQ(seHub::find(base), nullptr) << "a dying hub deregisters";
    EXPECT_EQ(seHub::find(derived), nullptr);
}

TEST(seHubTest, HubberRecursesOverTheHubOrReportsThatThereIsNone)
{
    Counter none;
    EXPECT_EQ(seHubber(sType("seHubTest.missing"), none).getResult(), 1);
    EXPECT_EQ(none.starts, 0);

    seHub hub("seHubTest.present");
    auto* child = new sElement;
    ASSERT_EQ(hub.insert(child), 0);
    // A grandchild tells full recursion apart: child and grandchild give 2, direct children alone
    // 1, the hub included 3.
    ASSERT_EQ(child->insert(new sElement), 0);
    Counter counter;
    EXPECT_EQ(seHubber(sType("seHubTest.present"), counter).getResult(), 0);
    EXPECT_EQ(counter.processed, 2) << "the hub's descendants, not the hub";
    EXPECT_EQ(counter.starts, 1);
}
