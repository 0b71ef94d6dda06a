#include <kesto/kesto.h>

#include <gtest/gtest.h>

TEST(sAttributeTest, HasViewNeedsEveryAskedBit)
{
    const struct
    {
        long view;
        long asked;
        bool want;
    } cases[] = {{0, 0, true}, {5, 0, true},  {5, 1, true},  {5, 4, true},
                 {5, 5, true}, {5, 2, false}, {5, 7, false}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " has " << c.asked);
        EXPECT_EQ(sAttribute(sKey("k"), sValue(1L), c.view).has_view(c.asked), c.want);
    }
}

TEST(sAttributeTest, CopyTakesKeyValueAndViewOnly)
{
    sAttributes list;
    auto* original = new sAttribute(sKey("k"), sValue("v"), 3);
    original->set_alias(sKey("other"));
    original->set_type(sType("Folder"));
    list.add(*original);

    const sAttribute copy(*original);
    EXPECT_EQ(copy.get_key(), sKey("k"));
    EXPECT_STREQ(copy.get_value().get_string(), "v");
    EXPECT_EQ(copy.get_view(), 3);
    EXPECT_EQ(copy.get_alias(), sKey());
    EXPECT_EQ(copy.get_type(), sType());
    EXPECT_EQ(copy.get_group(), nullptr);
    EXPECT_GT(copy.get_last_changed(), original->get_last_changed());

    sAttribute assigned(sKey("x"), sValue(1L));
    assigned.set_alias(sKey("kept"));
    assigned = *original;
    EXPECT_EQ(assigned.get_key(), sKey("k"));
    EXPECT_EQ(assigned.get_alias(), sKey("kept"));
}

TEST(sAttributeTest, EqualMeansSameKeyAndEqualValue)
{
    const sAttribute a(sKey("k"), sValue("12"));
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a == sAttribute(sKey("k"), sValue(12L)));
    EXPECT_FALSE(a == sAttribute(sKey("k"), sValue("13")));
    EXPECT_FALSE(a == sAttribute(sKey("K"), sValue("12")));
}

TEST(sAttributeTest, EverySetterButTypeTakesAFreshTick)
{
    sAttribute a(sKey("k"), sValue(1L));
    sTick last = a.get_last_changed();
    const auto changes = {
        +[](sAttribute& x) { x.set_value(sValue(2L)); }, +[](sAttribute& x) { x.set_value("3"); },
        +[](sAttribute& x) { x.set_key("j"); }, +[](sAttribute& x) { x.set_view(4); },
        +[](sAttribute& x) { x.set_alias(sKey("a")); }};
    int row = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(row++);
        change(a);
        EXPECT_TRUE(a.has_changed(last));
        EXPECT_EQ((unsigned long)a.get_last_changed(), sTick::current());
        last = a.get_last_changed();
    }
    a.set_type(sType("T"));
    EXPECT_FALSE(a.has_changed(last));
}
