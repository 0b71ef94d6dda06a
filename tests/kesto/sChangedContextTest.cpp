/*
 * Writes elements through an sChangedContext, which is given an output stream, a set of selected
 * elements and a tick, and checks which attributes reach the text. Each test sets values, takes
 * the current tick as the threshold and sets more values before it writes. An attribute is
 * expected in the text if it was set after that tick and its element is in the set.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(sChangedContextTest, WritesOnlyTheAttributesSetAfterTheThreshold)
{
    sElement root(sType("root"));
    ASSERT_EQ(root.set_value(sKey("old"), sValue("1")), 0);
    auto* child = new sElement(sType("child"));
    ASSERT_EQ(root.insert(child), 0);
    ASSERT_EQ(child->set_value(sKey("old"), sValue("2")), 0);
    auto* unselected = new sElement(sType("unselected"));
    ASSERT_EQ(root.insert(unselected), 0);

    // The tick has to be taken between the two rounds of set_value, as it alone parts old from
    // new.
    const sTick threshold(sTick::current());
    ASSERT_EQ(root.set_value(sKey("new"), sValue("3")), 0);
    ASSERT_EQ(unselected->set_value(sKey("new"), sValue("4")), 0);

    AvlSet<sElement*> selected;
    selected.insert(&root);
    selected.insert(child);
    std::ostringstream out;
    sChangedContext context(out, selected, threshold);
    EXPECT_EQ(context.get_threshold(), threshold);
    root.write(context);
    // The unchanged child keeps its tags, so a reader places later changes where they belong.
    EXPECT_EQ(out.str(), "\n<root>\n  <atr name=\"new\">3</atr>\n\n  <child>\n  </child>\n"
                         "</root>\n");
}

TEST(sChangedContextTest, AChangedValueOfAnOldAttributeCounts)
{
    sElement e(sType("e"));
    ASSERT_EQ(e.set_value(sKey("a"), sValue("1")), 0);
    ASSERT_EQ(e.set_value(sKey("b"), sValue("1")), 0);
    const sTick threshold(sTick::current());
    ASSERT_EQ(e.set_value(sKey("a"), sValue("2")), 0);

    AvlSet<sElement*> selected;
    std::ostringstream out;
    // The set is still empty here and e joins it later, so the context must see the caller's set
    // as it stands at each write.
    sChangedContext context(out, selected, threshold);
    e.write(context);
    EXPECT_EQ(out.str(), "");
    selected.insert(&e);
    e.write(context);
    EXPECT_EQ(out.str(), "\n<e>\n  <atr name=\"a\">2</atr>\n</e>\n");
}
