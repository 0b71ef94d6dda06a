/*
 * Writes a small tree of elements through a context that holds a selection, and checks that an
 * unselected element is left out together with all below it. The fixture builds four elements and
 * selects two of them besides the root. write_selected sends an element through a fresh context
 * into a string, which the tests compare with literal text or with plain stream output.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// root > (shown > hidden_child, hidden > shown_grandchild)
struct sSelectedContextTest : ::testing::Test
{
    void SetUp() override
    {
        shown = add(root, "shown");
        hidden_child = add(*shown, "hidden_child");
        hidden = add(root, "hidden");
        shown_grandchild = add(*hidden, "shown_grandchild");
        for (sElement* e : {&root, shown, shown_grandchild})
            selected.insert(e);
    }
    sElement* add(sElement& parent, const char* type)
    {
        auto* child = new sElement(sType(type));
        EXPECT_EQ(parent.insert(child), 0);
        return child;
    }
    std::string write_selected(sElement& e)
    {
        std::ostringstream out;
        sSelectedContext context(out, selected);
        e.write(context);
        return out.str();
    }

    sElement root{sType("root")};
    sElement* shown = nullptr;
    sElement* hidden_child = nullptr;
    sElement* hidden = nullptr;
    sElement* shown_grandchild = nullptr;
    AvlSet<sElement*> selected;
};

} // namespace

TEST_F(sSelectedContextTest, AnUnselectedElementHidesItsSelectedDescendants)
{
    EXPECT_EQ(write_selected(root), "\n<root>\n\n  <shown>\n  </shown>\n</root>\n");
    // shown_grandchild is selected, yet starting at its unselected parent writes nothing.
    EXPECT_EQ(write_selected(*hidden), "");
}

TEST_F(sSelectedContextTest, SelectedElementsWriteAsInThePlainContext)
{
    ASSERT_EQ(shown->set_value(sKey("k"), sValue("v")), 0);
    // With hidden_child added, shown's whole subtree is selected, so nothing is left out and both
    // texts must agree.
    selected.insert(hidden_child);
    std::ostringstream plain;
    plain << *shown;
    EXPECT_EQ(write_selected(*shown), plain.str());
    EXPECT_TRUE(sSelectedContext(plain, selected).is_selected(hidden_child));
    EXPECT_FALSE(sSelectedContext(plain, selected).is_selected(hidden));
}
