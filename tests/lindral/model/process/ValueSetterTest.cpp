// The passes that set one attribute over a diagram, mark the selection and find the first
// element carrying an attribute.
#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/process/ValueSetter.h>
#include <model/process/sSelectionSetter.h>
#include <model/process/sValueFinder.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

using core_test::set;
using core_test::text;

namespace {

// diagram > code A ("is_visible" 1), code B (none), symbol C ("is_visible" ""), symbol D
// (falls back on a definition with "is_visible" 7).
class SmallDiagram : public ::testing::Test
{
protected:
    // The base and member initialisers run before this body, so a to d already point to elements
    // when the loop inserts them in the order a, b, c, d. The finder tests count matches in that
    // order.
    SmallDiagram()
    {
        for (sElement* e : {a, b, c, d})
            EXPECT_EQ(root.insert(e), 0);
        set(a, keys::is_visible, "1");
        set(c, keys::is_visible, "");
        set(&definition, keys::is_visible, "7");
        // d holds no "is_visible" of its own. A lookup limited to d itself, find(key, 0), gives
        // null, while one that follows the fallback gives "7"; the setter and finder tests differ
        // on exactly this.
        d->set_post_fallback(&definition);
    }

    sElement root{types::lx_diagram};
    sElement* a = new sElement(types::lx_external_code);
    sElement* b = new sElement(types::lx_external_code);
    sElement* c = new sElement(types::lx_symbol);
    sElement* d = new sElement(types::lx_symbol);
    sElement definition{types::lx_symbol};
};

TEST_F(SmallDiagram, ValueSetterChangesOnlyElementsOwningTheKey)
{
    // An empty value still counts as owned: c goes from "" to "0" just as a goes from "1" to "0".
    ValueSetter setter(keys::is_visible, "0");
    root.apply_and_recurse(setter);
    EXPECT_EQ(text(a, keys::is_visible), "0");
    EXPECT_EQ(b->find(keys::is_visible, 0), nullptr);
    EXPECT_EQ(text(c, keys::is_visible), "0");
    EXPECT_EQ(d->find(keys::is_visible, 0), nullptr) << "an inherited value is not owned";
    EXPECT_EQ(root.find(keys::is_visible, 0), nullptr);
}

TEST_F(SmallDiagram, TypedValueSetterAddsTheKeyToEveryElementOfItsType)
{
    // The type decides here, not ownership: b gains a key it never had, while c keeps its ""
    // because it is a symbol.
    TypedValueSetter setter(types::lx_external_code, keys::is_visible, "0");
    root.apply_and_recurse(setter);
    EXPECT_EQ(text(a, keys::is_visible), "0");
    EXPECT_EQ(text(b, keys::is_visible), "0");
    EXPECT_EQ(text(c, keys::is_visible), "");
    EXPECT_EQ(root.find(keys::is_visible, 0), nullptr);
}

// An empty search value accepts whatever an element has, even c's "", so the matches are a, c, d
// as 0, 1, 2, with b skipped. Searching for "7" leaves d alone as match 0, reached through its
// fallback.
TEST_F(SmallDiagram, FinderNumbersMatchesFromZeroAndNegativeMeansTheFirst)
{
    const struct
    {
        sValue value;
        int n;
        sElement* want;
    } cases[] = {
        {sValue(), 0, a},     {sValue(), -1, a},         {sValue(), 1, c},
        {sValue(), 2, d},     {sValue(), 3, nullptr},    {sValue("7"), 0, d},
        {sValue("7"), -5, d}, {sValue("1"), 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value.get_string() << " n " << c.n);
        // Starting from an address that is neither null nor an element shows that the finder
        // itself writes null when nothing matches, as for n = 3.
        sElement* found = reinterpret_cast<sElement*>(1);
        sValueFinder finder(&found, keys::is_visible, c.value, c.n);
        root.recurse(finder);
        EXPECT_EQ(found, c.want);
    }
}

TEST_F(SmallDiagram, FinderWithATypeTakesTheFirstOwnerEvenOfAnEmptyValue)
{
    sElement* found = nullptr;
    sValueFinder finder(&found, keys::is_visible, types::lx_symbol, 0);
    root.recurse(finder);
    EXPECT_EQ(found, c);

    // found still holds c from the first search, so reading d proves that the second search stored
    // its own result. Among the symbols c is match 0 and d match 1.
    sValueFinder second(&found, keys::is_visible, types::lx_symbol, 1);
    root.recurse(second);
    EXPECT_EQ(found, d) << "inherited through the fallback";
}

TEST_F(SmallDiagram, FinderStopsAtTheFirstStoredElement)
{
    // Counts the elements offered to the finder and leaves the decision to the base class, so the
    // count shows where the walk ends.
    struct Counting : sValueFinder
    {
        using sValueFinder::sValueFinder;
        int test(sElement* element) override
        {
            ++tested;
            return sValueFinder::test(element);
        }
        int tested = 0;
    };
    sElement* found = nullptr;
    Counting finder(&found, keys::is_visible, sValue(), -1);
    root.recurse(finder);
    EXPECT_EQ(found, a);
    // One call means that recurse begins with the children, not with root itself, and that b, c
    // and d are not visited once a is stored.
    EXPECT_EQ(finder.tested, 1);
}

TEST_F(SmallDiagram, SelectionSetterMarksMembersOneAndTheRestZero)
{
    // The selection lists c before a, the reverse of the diagram's order, so marking must not
    // depend on the two orders agreeing. b starts as selected to show that an old mark is cleared.
    sPtrArray<sElement> selection;
    selection.append(c);
    selection.append(a);
    set(b, keys::is_selected, 1L);
    sSelectionSetter setter(&selection);
    root.apply_and_recurse(setter);
    EXPECT_EQ(text(a, keys::is_selected), "1");
    EXPECT_EQ(text(b, keys::is_selected), "0");
    EXPECT_EQ(text(c, keys::is_selected), "1");
    EXPECT_EQ(text(d, keys::is_selected), "0");
    EXPECT_EQ(text(&root, keys::is_selected), "0");

    EXPECT_TRUE(sSelectionSetter::is_selected(selection, c));
    EXPECT_FALSE(sSelectionSetter::is_selected(selection, nullptr));
}

TEST_F(SmallDiagram, ATwinOfASelectedElementStaysUnselected)
{
    // Elements are equal only to themselves: two relations drawn alike between the same symbols
    // are still two, and selecting one must not mark the other.
    auto* twin = new sElement(types::lx_symbol);
    set(twin, keys::is_visible, "");
    // Position 2 puts the twin between b and c. A comparison by type and attributes would meet the
    // twin first and mark it in place of c.
    ASSERT_EQ(root.insert_at(twin, 2), 0) << "visited before the element it copies";
    sPtrArray<sElement> selection;
    selection.append(c);
    EXPECT_FALSE(sSelectionSetter::is_selected(selection, twin));
    sSelectionSetter setter(&selection);
    root.apply_and_recurse(setter);
    EXPECT_EQ(text(c, keys::is_selected), "1");
    EXPECT_EQ(text(twin, keys::is_selected), "0");
}

} // namespace
