/*
 * Checks the order in which elements and attributes are visited by the walks of sElement, and how
 * a visitor steers a walk. A walk calls start once, then asks is_done and test around each
 * process, and calls stop once even when it ends early or visits nothing. Recorder and
 * AttributeRecorder keep the visited names in order, so a walk can be compared with a plain list.
 * TreeTest supplies a small fixed tree whose names show each element's place. Further tests cover
 * visitors that combine others or filter by type or key.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const sKey name_key("name");

std::string name_of(const sElement* e)
{
    return e->get_value(name_key).get_string();
}

// Records the names of the elements it processes; done after `limit` of them (never when 0).
class Recorder : public sElementFunction
{
public:
    explicit Recorder(int limit = 0) : limit(limit) {}

    // Turns non-zero as soon as the last allowed name is stored, so a walk must ask again before
    // the next element. With a limit of 2 it gives 0 after "a" and 1 after "a1".
    int is_done() override { return limit > 0 && int(visited.size()) >= limit; }
    void process(sElement* e) override { visited.push_back(name_of(e)); }
    void start() override { ++starts; }
    void stop() override { ++stops; }

    int limit;
    std::vector<std::string> visited;
    int starts = 0;
    int stops = 0;
};

// Records the values of the attributes it processes; done after `limit` of them.
class AttributeRecorder : public sAttributeFunction
{
public:
    explicit AttributeRecorder(int limit = 0) : limit(limit) {}

    int is_done() override { return limit > 0 && int(visited.size()) >= limit; }
    void process(sAttribute* a) override { visited.push_back(a->get_value().get_string()); }
    void start() override { ++starts; }
    void stop() override { ++stops; }

    int limit;
    std::vector<std::string> visited;
    int starts = 0;
    int stops = 0;
};

// R{a{a1, a2}, b{b1}}; every element holds "name" and then "p" with the value <name>.p.
class TreeTest : public ::testing::Test
{
protected:
    // The order of the calls fixes the order of the children, which the expected lists depend on:
    // a comes before b, and a1 before a2.
    TreeTest()
    {
        name(&root, "R");
        a = add(&root, "a");
        a1 = add(a, "a1");
        a2 = add(a, "a2");
        b = add(&root, "b");
        b1 = add(b, "b1");
    }

    // The order of the two values matters too: the attribute walks expect the name first and then
    // "p", so element a gives "a", "a.p".
    static void name(sElement* e, const char* n)
    {
        EXPECT_EQ(e->set_value(name_key, sValue(n)), 0);
        EXPECT_EQ(e->set_value(sKey("p"), sValue((std::string(n) + ".p").c_str())), 0);
    }
    // After the insert the new element belongs to its parent, so the fixture frees the tree by
    // destroying root.
    static sElement* add(sElement* parent, const char* n)
    {
        auto* e = new sElement;
        name(e, n);
        EXPECT_EQ(parent->insert(e), 0);
        return e;
    }

    sElement root;
    // These five point into the tree under root and own nothing.
    sElement* a;
    sElement* a1;
    sElement* a2;
    sElement* b;
    sElement* b1;
};

using Walk = std::function<void(sElement&, sElementFunction&)>;
using Names = std::vector<std::string>;

// Caps n at the size of the list, so a limit larger than the walk gives the whole list: the first
// 3 of {"a", "a.p"} are both names.
Names first(const Names& all, int n)
{
    return Names(all.begin(), all.begin() + std::min<size_t>(n, all.size()));
}

} // namespace

TEST_F(TreeTest, TraversalsVisitInTheirOrderAndStopWhenDone)
{
    // The recurse walks leave out the element they start from; the names with "apply" add it. A
    // reverse walk turns the order of the siblings but still takes a parent before its children:
    // b, b1, a, a2, a1. The exact mirror image of recurse is therefore recurse_reverse_outwards:
    // b1, b, a2, a1, a. climb gives the ancestors, nearest first, without the element itself.
    const struct
    {
        const char* what;
        Walk walk;
        Names want;
    } cases[] = {
        {"apply", [](sElement& e, sElementFunction& f) { e.apply(f); }, {"R"}},
        {"loop", [](sElement& e, sElementFunction& f) { e.loop(f); }, {"a", "b"}},
        {"loop_reverse", [](sElement& e, sElementFunction& f) { e.loop_reverse(f); }, {"b", "a"}},
        {"recurse",
         [](sElement& e, sElementFunction& f) { e.recurse(f); },
         {"a", "a1", "a2", "b", "b1"}},
        {"recurse_reverse",
         [](sElement& e, sElementFunction& f) { e.recurse_reverse(f); },
         {"b", "b1", "a", "a2", "a1"}},
        {"recurse_outwards",
         [](sElement& e, sElementFunction& f) { e.recurse_outwards(f); },
         {"a1", "a2", "a", "b1", "b"}},
        {"recurse_reverse_outwards",
         [](sElement& e, sElementFunction& f) { e.recurse_reverse_outwards(f); },
         {"b1", "b", "a2", "a1", "a"}},
        {"apply_and_recurse",
         [](sElement& e, sElementFunction& f) { e.apply_and_recurse(f); },
         {"R", "a", "a1", "a2", "b", "b1"}},
        {"apply_and_recurse_reverse",
         [](sElement& e, sElementFunction& f) { e.apply_and_recurse_reverse(f); },
         {"R", "b", "b1", "a", "a2", "a1"}},
        {"recurse_outwards_and_apply",
         [](sElement& e, sElementFunction& f) { e.recurse_outwards_and_apply(f); },
         {"a1", "a2", "a", "b1", "b", "R"}},
        {"recurse_reverse_outwards_and_apply",
         [](sElement& e, sElementFunction& f) { e.recurse_reverse_outwards_and_apply(f); },
         {"b1", "b", "a2", "a1", "a", "R"}},
        {"climb from a1", [this](sElement&, sElementFunction& f) { a1->climb(f); }, {"a", "R"}},
        {"climb from the root", [](sElement& e, sElementFunction& f) { e.climb(f); }, {}},
        {"fall_back without a default",
         [](sElement& e, sElementFunction& f) { e.fall_back(f); },
         {"R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder all;
        c.walk(root, all);
        EXPECT_EQ(all.visited, c.want);
        // Holds for climb from the root as well, where nothing is visited: start and stop still
        // come once each.
        EXPECT_EQ(all.starts, 1);
        EXPECT_EQ(all.stops, 1);
        // A visitor that is done after n elements sees exactly the first n, and still stops.
        for (int limit = 1; limit < int(c.want.size()); ++limit) {
            // The limits end one short of the full list, since a visitor allowed the full length
            // would not show an early stop. For recurse with five names they run from 1 to 4.
            SCOPED_TRACE(limit);
            Recorder limited(limit);
            c.walk(root, limited);
            EXPECT_EQ(limited.visited, first(c.want, limit));
            EXPECT_EQ(limited.starts, 1);
            EXPECT_EQ(limited.stops, 1);
        }
    }
}

TEST_F(TreeTest, FailedTestSkipsProcessButTheWalkGoesOn)
{
    class OnlyLeaves : public Recorder
    {
    public:
        // a and b fail this test and yet their children are reached: test decides about process
        // alone and does not cut off the subtree.
        int test(sElement* e) override { return e->get_n_members() == 0; }
    } leaves;
    root.recurse(leaves);
    EXPECT_EQ(leaves.visited, (Names{"a1", "a2", "b1"}));
}

TEST(sElementFunctionTest, FallBackFollowsTheChainOfDefaults)
{
    sElement first_default, second_default, e, unnamed_pre;
    for (auto [element, n] : {std::pair{&e, "e"}, {&first_default, "d1"}, {&second_default, "d2"}})
        ASSERT_EQ(element->set_value(name_key, sValue(n)), 0);
    // The chain runs e, first_default, second_default, and fall_back begins with e itself.
    e.set_post_fallback(&first_default);
    first_default.set_post_fallback(&second_default);
    e.set_pre_fallback(&unnamed_pre); // not part of the chain

    Recorder all;
    e.fall_back(all);
    EXPECT_EQ(all.visited, (Names{"e", "d1", "d2"}));
    Recorder two(2);
    e.fall_back(two);
    EXPECT_EQ(two.visited, (Names{"e", "d1"}));
}

TEST_F(TreeTest, AttributeTraversalsVisitOwnAttributesInTheirOrder)
{
    // Each element's attributes come as one block. A reverse walk turns the siblings and also the
    // attributes within a block, so b gives "b.p", "b". The plain recurse forms put a block before
    // those of the children, the outwards forms after them. As with elements, climb leaves out the
    // attributes of the starting element and fall_back includes them.
    const struct
    {
        const char* what;
        std::function<void(sAttributeFunction&)> walk;
        Names want;
    } cases[] = {
        {"loop", [this](sAttributeFunction& f) { a->loop(f); }, {"a", "a.p"}},
        {"loop_reverse", [this](sAttributeFunction& f) { a->loop_reverse(f); }, {"a.p", "a"}},
        {"recurse",
         [this](sAttributeFunction& f) { root.recurse(f); },
         {"a", "a.p", "a1", "a1.p", "a2", "a2.p", "b", "b.p", "b1", "b1.p"}},
        {"recurse_reverse",
         [this](sAttributeFunction& f) { root.recurse_reverse(f); },
         {"b.p", "b", "b1.p", "b1", "a.p", "a", "a2.p", "a2", "a1.p", "a1"}},
        {"recurse_outwards",
         [this](sAttributeFunction& f) { root.recurse_outwards(f); },
         {"a1", "a1.p", "a2", "a2.p", "a", "a.p", "b1", "b1.p", "b", "b.p"}},
        {"recurse_reverse_outwards",
         [this](sAttributeFunction& f) { root.recurse_reverse_outwards(f); },
         {"b1.p", "b1", "b.p", "b", "a2.p", "a2", "a1.p", "a1", "a.p", "a"}},
        {"climb", [this](sAttributeFunction& f) { a1->climb(f); }, {"a", "a.p", "R", "R.p"}},
        {"fall_back",
         [this](sAttributeFunction& f) {
             // The link is made for this walk alone and taken off again, because the row runs
             // twice and each run must find the tree as the fixture built it.
             b1->set_post_fallback(a2);
             b1->fall_back(f);
             b1->set_post_fallback(nullptr);
         },
         {"b1", "b1.p", "a2", "a2.p"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AttributeRecorder all;
        c.walk(all);
        EXPECT_EQ(all.visited, c.want);
        EXPECT_EQ(all.starts, 1);
        EXPECT_EQ(all.stops, 1);
        AttributeRecorder three(3);
        c.walk(three);
        // The loop rows have just two attributes, so there the limit of 3 is not reached and the
        // full list is expected.
        EXPECT_EQ(three.visited, first(c.want, 3));
        EXPECT_EQ(three.stops, 1);
    }
}

TEST_F(TreeTest, DoubleAndTripleFunctionsApplyEachVisitorInTurn)
{
    Recorder one, two, three;
    sElementDoubleFunction both(one, two);
    // root has two children, so each inner visitor is applied twice, which gives the 2 starts and
    // 2 stops expected of it.
    root.loop(both);
    EXPECT_EQ(one.visited, (Names{"a", "b"}));
    EXPECT_EQ(two.visited, (Names{"a", "b"}));
    // Each inner visitor is applied on its own, with its own start and stop.
    EXPECT_EQ(one.starts, 2);
    EXPECT_EQ(two.stops, 2);

    // Writes into a log shared by three visitors, because separate lists could not show that x, y
    // and z all see a1 before one of them sees a2.
    class Sequence : public sElementFunction
    {
    public:
        Sequence(Names& log, const char* tag) : log(log), tag(tag) {}
        void process(sElement* e) override { log.push_back(tag + name_of(e)); }
        Names& log;
        std::string tag;
    };
    Names log;
    Sequence x(log, "x:"), y(log, "y:"), z(log, "z:");
    sElementTripleFunction all(x, y, z);
    // The walk uses the copy, so the copy must have taken over all three visitors in their order.
    sElementTripleFunction copied(all);
    a->loop(copied);
    EXPECT_EQ(log, (Names{"x:a1", "y:a1", "z:a1", "x:a2", "y:a2", "z:a2"}));
}

TEST(sElementFunctionTest, TypedFunctionAcceptsTheTypeAndItsDerivedTypes)
{
    const sType base("sElementFunctionTest.base");
    const sType derived("sElementFunctionTest.derived");
    const sType other("sElementFunctionTest.other");
    ASSERT_EQ(sElement::register_type(derived, base), 0);
    // A filter takes its own type and types derived from it, but not the base of its type. An
    // empty filter type takes everything, while an element without a type passes no named filter.
    const struct
    {
        sType filter;
        sType element;
        int want;
    } cases[] = {
        {base, base, 1},    {base, derived, 1},  {base, other, 0},      {derived, base, 0},
        {base, sType(), 0}, {sType(), other, 1}, {sType(), sType(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " over " + std::string(c.element));
        sTypedElementFunction f(c.filter);
        sElement e(c.element);
        // The result is turned into a truth value first, as a visitor may answer with some other
        // non-zero number than 1.
        EXPECT_EQ(f.test(&e) != 0, c.want != 0);
        sTypedElementFunction copied(f);
        EXPECT_EQ(copied.test(&e) != 0, c.want != 0);
    }
}

TEST(sElementFunctionTest, NamedAttributeFunctionAcceptsOnlyItsKey)
{
    class Named : public sNamedAttributeFunction
    {
    public:
        using sNamedAttributeFunction::sNamedAttributeFunction;
        void process(sAttribute* a) override { seen.push_back(a->get_value().get_string()); }
        Names seen;
    } width(sKey("width"));
    sElement e;
    ASSERT_EQ(e.set_value(sKey("height"), sValue("1")), 0);
    ASSERT_EQ(e.set_value(sKey("width"), sValue("2")), 0);
    // Keys differ by letter case, so "Width" is another attribute and its value 3 must not be
    // seen.
    ASSERT_EQ(e.set_value(sKey("Width"), sValue("3")), 0);
    e.loop(width);
    EXPECT_EQ(width.seen, (Names{"2"}));
}

TEST(sElementFunctionTest, BaseVisitorsAcceptEverythingAndAreNeverDone)
{
    sElementFunction f;
    sElement e;
    EXPECT_EQ(f.is_done(), 0);
    EXPECT_NE(f.test(&e), 0);
    sAttributeFunction af;
    sAttribute attr;
    EXPECT_EQ(af.is_done(), 0);
    EXPECT_NE(af.test(&attr), 0);
}
