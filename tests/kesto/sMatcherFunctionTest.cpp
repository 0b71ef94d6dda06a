/*
 * Checks how sMatcherFunction, handed to recurse on one element tree, pairs the elements with
 * those of a second tree and records the pairs in a map. A counterpart is sought under the one
 * already found for the parent, so parents have to be visited before their children. Where none
 * exists, counterpart_not_found decides: by default the element is paired with itself, and a null
 * result leaves it out of the map.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// R{a{a1, a2}, b{b1}}, each element of its own type, so that a counterpart is found by type.
struct Tree
{
    Tree()
    {
        a = add(&root, "sMatcherFunctionTest.a");
        a1 = add(a, "sMatcherFunctionTest.a1");
        a2 = add(a, "sMatcherFunctionTest.a2");
        b = add(&root, "sMatcherFunctionTest.b");
        b1 = add(b, "sMatcherFunctionTest.b1");
    }
    static sElement* add(sElement* parent, const char* type)
    {
        auto* e = new sElement(sType(type));
        EXPECT_EQ(parent->insert(e), 0);
        return e;
    }
    // Parents before children and without the root, which is the order in which the first test
    // expects the pairs.
    std::vector<sElement*> all() const { return {a, a1, a2, b, b1}; }

    sElement root;
    sElement* a;
    sElement* a1;
    sElement* a2;
    sElement* b;
    sElement* b1;
};

class PairLog : public sMatcherFunction
{
public:
    using sMatcherFunction::sMatcherFunction;
    // Logs the pairs in the order of the calls. This override alone would hide the base's other
    // process overloads, hence the using line below it.
    void process(sElement* e, sElement* c) override { pairs.push_back({e, c}); }
    using sMatcherFunction::process;
    std::vector<std::pair<sElement*, sElement*>> pairs;
};

} // namespace

TEST(sMatcherFunctionTest, MatchingAnIdenticalTreePairsElementsAtTheSamePlace)
{
    Tree mine, theirs;
    PairLog matcher(&theirs.root);
    mine.root.recurse(matcher);

    const std::vector<sElement*> from = mine.all(), to = theirs.all();
    ASSERT_EQ(matcher.pairs.size(), from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(matcher.pairs[i].first, from[i]);
        EXPECT_EQ(matcher.pairs[i].second, to[i]);
        sElement** recorded = matcher.get_map()->find(from[i]);
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(*recorded, to[i]);
    }
}

TEST(sMatcherFunctionTest, AnElementWithoutCounterpartIsPairedWithItself)
{
    Tree mine, theirs;
    ASSERT_EQ(theirs.b->destroy(theirs.b1), 0);
    sMatcherFunction::Map map;
    {
        sMatcherFunction matcher(&theirs.root, &map);
        mine.root.recurse(matcher);
    }
    // The caller's map outlives the matcher.
    ASSERT_EQ(map.size(), 5);
    // Losing its child does not cost b its own counterpart; only b1 falls back to itself, so all
    // five elements are recorded.
    EXPECT_EQ(*map.find(mine.b), theirs.b);
    EXPECT_EQ(*map.find(mine.b1), mine.b1);
}

TEST(sMatcherFunctionTest, CounterpartsAreLookedForUnderTheParentsCounterpart)
{
    // The counter tree holds an a1 only at its top level: it is no counterpart for mine.a1,
    // whose context a is matched to theirs.a.
    Tree mine;
    sElement theirs;
    sElement* their_a = Tree::add(&theirs, "sMatcherFunctionTest.a");
    Tree::add(&theirs, "sMatcherFunctionTest.a1");

    class Strict : public sMatcherFunction
    {
    public:
        using sMatcherFunction::sMatcherFunction;
        sElement* counterpart_not_found(sElement*) override { return nullptr; }
    } matcher(&theirs);
    mine.root.recurse(matcher);
    EXPECT_EQ(*matcher.get_map()->find(mine.a), their_a);
    EXPECT_EQ(matcher.get_map()->find(mine.a1), nullptr);
    // Neither a1, a2, b nor b1 has a counterpart in its place, which leaves the pair for a alone.
    EXPECT_EQ(matcher.get_map()->size(), 1);
}
