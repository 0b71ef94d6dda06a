/*
 * Tests how anchors tied by associations live and die together: which deaths follow a dependency,
 * what a query sees from either end, and what holds an anchor. Probe anchors write their names to
 * a Log as they die, and Holder handles keep chosen anchors alive, so the log and the reference
 * counts tell the outcome. An anchor without a Holder is held by its associations alone and goes
 * when the last of them does. Each test declares its Log before its Holders, because locals die in
 * reverse order and a Probe may still log as its Holder ends.
 */
#include <kesto/LifeLine.h>
#include <kesto/sAnchor.h>
#include <kesto/sAssociation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records its death, so that a test sees which anchors a cascade took, and how often.
class Probe : public sAnchor
{
public:
    Probe(Log* log, std::string name) : log(log), name(std::move(name)) {}
    ~Probe() override { log->push_back(name); }

    // The protected walks, opened for the tests.
    using sAnchor::get_next_assoc;
    using sAnchor::get_previous_assoc;

private:
    Log* log;
    std::string name;
};

using Holder = LifeLine<sAnchor>;

// Works on its own copy of the log. Sorting lets a test ignore which anchor of a cascade went
// first, while an anchor that died twice still shows as a second entry.
Log sorted(Log log)
{
    std::sort(log.begin(), log.end());
    return log;
}

} // namespace

TEST(sAnchorTest, EachDependencyTypeDecidesWhetherTheOtherEndDiesToo)
{
    // The first end makes the association. With dependant the second dies with the first, with
    // depends_on the first dies with the second, with mutual either takes the other, and with
    // plain neither does.
    const struct
    {
        sDependency::type type;
        bool destroy_first;
        bool other_dies;
    } cases[] = {
        {sDependency::plain, true, false},      {sDependency::plain, false, false},
        {sDependency::dependant, true, true},   {sDependency::dependant, false, false},
        {sDependency::depends_on, true, false}, {sDependency::depends_on, false, true},
        {sDependency::mutual, true, true},      {sDependency::mutual, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", destroying the "
                                        << (c.destroy_first ? "first" : "second") << " end");
        Log log;
        Holder first(new Probe(&log, "first"));
        Holder second(new Probe(&log, "second"));
        first.get_object()->new_assoc(c.type, second.get_object());
        Holder& doomed = c.destroy_first ? first : second;
        Holder& other = c.destroy_first ? second : first;
        const std::string other_name = c.destroy_first ? "second" : "first";

        // The association holds this anchor as well as the handle does, yet destroy ends it at
        // once and leaves the handle reading null.
        doomed.destroy();
        EXPECT_EQ(doomed.get_object(), nullptr);
        if (c.other_dies) {
            EXPECT_EQ(sorted(log), sorted({"first", "second"}));
            EXPECT_EQ(other.get_object(), nullptr);
        } else {
            EXPECT_EQ(log, Log{c.destroy_first ? "first" : "second"});
            ASSERT_NE(other.get_object(), nullptr);
            // The association is gone: only our handle still holds the survivor.
            EXPECT_EQ(other.get_object()->get_refcount(), 1);
            // A null search matches an association whose other end is missing, so one left behind
            // with its dead end cleared would turn up here.
            EXPECT_EQ(other.get_object()->find_assoc(sDependency::any, nullptr), nullptr);
        }
    }
}

TEST(sAnchorTest, DestroyingAnAnchorDestroysItsDependantsTransitively)
{
    Log log;
    auto* a = new Probe(&log, "a");
    auto* b = new Probe(&log, "b");
    auto* c = new Probe(&log, "c");
    auto* d = new Probe(&log, "d");
    auto* e = new Probe(&log, "e");
    Holder plain_neighbour(new Probe(&log, "plain"));
    Holder master(new Probe(&log, "master"));
    // Deleting a takes b as its dependant, c through the mutual link, d as c's dependant, and e
    // because it depends on d. A plain link binds nobody, and a's dependency on master does not
    // work the other way, so those two neighbours survive.
    a->new_assoc(sDependency::dependant, b);
    b->new_assoc(sDependency::mutual, c);
    c->new_assoc(sDependency::dependant, d);
    e->new_assoc(sDependency::depends_on, d);
    plain_neighbour.get_object()->new_assoc(sDependency::plain, c);
    a->new_assoc(sDependency::depends_on, master.get_object());

    delete a;
    EXPECT_EQ(sorted(log), sorted({"a", "b", "c", "d", "e"}));
    for (Holder* survivor : {&plain_neighbour, &master}) {
        ASSERT_NE(survivor->get_object(), nullptr);
        EXPECT_EQ(survivor->get_object()->get_refcount(), 1);
    }
}

TEST(sAnchorTest, ALongChainOfDependantsDiesWithItsHead)
{
    Log log;
    const int length = 1000;
    // No Holder keeps these. Past the head, each is held by the association from its predecessor,
    // so the deletion has to travel through 999 associations to reach the last.
    std::vector<Probe*> chain;
    for (int i = 0; i < length; ++i)
        chain.push_back(new Probe(&log, std::to_string(i)));
    for (int i = 0; i + 1 < length; ++i)
        chain[i]->new_assoc(sDependency::dependant, chain[i + 1]);
    delete chain[0];
    EXPECT_EQ(int(log.size()), length);
}

TEST(sAnchorTest, DependencyCyclesDestroyEachAnchorOnce)
{
    struct Edge
    {
        int from;
        sDependency::type type;
        int to;
    };
    const auto dep = sDependency::dependant;
    const auto on = sDependency::depends_on;
    const auto mutual = sDependency::mutual;
    const struct
    {
        const char* shape;
        int anchors;
        std::vector<Edge> edges;
    } cases[] = {
        {"ring of dependants",
         5,
         {{0, dep, 1}, {1, dep, 2}, {2, dep, 3}, {3, dep, 4}, {4, dep, 0}}},
        {"ring made backwards", 4, {{3, dep, 0}, {2, dep, 3}, {1, dep, 2}, {0, dep, 1}}},
        {"ring of depends-on", 3, {{0, on, 1}, {1, on, 2}, {2, on, 0}}},
        {"ring of mutuals", 3, {{0, mutual, 1}, {1, mutual, 2}, {2, mutual, 0}}},
        {"two ways", 2, {{0, dep, 1}, {1, dep, 0}}},
        {"two ways, other order", 2, {{1, dep, 0}, {0, dep, 1}}},
        {"mutual twice", 2, {{0, mutual, 1}, {1, mutual, 0}}},
        {"self dependant", 1, {{0, dep, 0}}},
        {"self mutual and a dependant", 2, {{0, mutual, 0}, {0, dep, 1}, {1, mutual, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        Log log;
        std::vector<Probe*> anchors;
        Log names;
        for (int i = 0; i < c.anchors; ++i) {
            // Single digits sort as text in the order they are made, so names needs no sorting.
            // With eleven anchors "10" would come before "2".
            names.push_back(std::to_string(i));
            anchors.push_back(new Probe(&log, names.back()));
        }
        for (const Edge& e : c.edges)
            anchors[e.from]->new_assoc(e.type, anchors[e.to]);
        // In the ring of depends-on this takes 2, which depends on 0, and then 1, which depends on
        // 2. The cascade then comes back to 0, which is already dying and must not be deleted
        // again.
        delete anchors[0];
        EXPECT_EQ(sorted(log), names);
    }
}

TEST(sAnchorTest, APlainAssociationLetsTheOtherEndGoUnlessSomethingHoldsIt)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        Log log;
        auto* a = new Probe(&log, "a");
        auto* b = new Probe(&log, "b");
        Holder keeper(held ? b : nullptr);
        a->new_assoc(sDependency::plain, b);
        delete a;
        // a is logged first because the body of ~Probe runs before the destructor of its base, and
        // the association with b is let go only after that.
        EXPECT_EQ(log, (held ? Log{"a"} : Log{"a", "b"}));
        EXPECT_EQ(keeper.get_object(), held ? b : nullptr);
    }
}

TEST(sAnchorTest, AnAssociationWithAMissingEndGoesWithItsAnchor)
{
    Log log;
    auto* a = new Probe(&log, "a");
    sAssociation* half = a->new_assoc(sDependency::mutual, nullptr);
    EXPECT_EQ(half->get_anchor2(), nullptr);
    EXPECT_EQ(a->find_assoc(sDependency::mutual, nullptr), half);
    delete a;
    EXPECT_EQ(log, Log{"a"});
}

TEST(sAnchorTest, QueriesSeeEachAssociationFromTheAskingSide)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hb(new Probe(&log, "b"));
    Holder hc(new Probe(&log, "c"));
    sAnchor* a = ha.get_object();
    sAnchor* b = hb.get_object();
    sAnchor* c = hc.get_object();
    sAssociation* a_b_dependant = a->new_assoc(sDependency::dependant, b);
    sAssociation* a_b_plain = a->new_assoc(sDependency::plain, b);
    sAssociation* c_on_a = c->new_assoc(sDependency::depends_on, a);

    // An association made by another anchor is seen reversed: c depends on a, so a lists c_on_a
    // under dependant and not under depends_on. For any, only associations with a as first end
    // count, hence 2 and not 3.
    const struct
    {
        sDependency::type t;
        int n;
        std::vector<sAssociation*> listed;
    } counts[] = {
        {sDependency::any, 2, {a_b_dependant, a_b_plain}},
        {sDependency::plain, 1, {a_b_plain}},
        {sDependency::dependant, 2, {a_b_dependant, c_on_a}},
        {sDependency::depends_on, 0, {}},
        {sDependency::mutual, 0, {}},
    };
    for (const auto& row : counts) {
        SCOPED_TRACE(row.t);
        EXPECT_EQ(a->get_n_assocs(row.t), row.n);
        for (int i = 0; i <= row.n; ++i)
            EXPECT_EQ(a->get_assoc(i, row.t), i < row.n ? row.listed[i] : nullptr);
        EXPECT_EQ(a->get_assoc(-1, row.t), nullptr);
    }

    // Unlike the count, find_assoc with any matches from the second end too: b finds a_b_plain,
    // although b asking for plain gets null. Of the two associations between a and b, any gives
    // the one made last.
    const struct
    {
        sAnchor* asking;
        sDependency::type t;
        sAnchor* other;
        sAssociation* want;
    } finds[] = {
        {a, sDependency::any, b, a_b_plain},      {a, sDependency::dependant, b, a_b_dependant},
        {a, sDependency::depends_on, b, nullptr}, {a, sDependency::dependant, c, c_on_a},
        {a, sDependency::any, c, c_on_a},         {b, sDependency::depends_on, a, a_b_dependant},
        {b, sDependency::plain, a, nullptr},      {b, sDependency::any, a, a_b_plain},
        {b, sDependency::any, c, nullptr},
    };
    for (const auto& row : finds) {
        SCOPED_TRACE(testing::Message() << "find " << row.t);
        EXPECT_EQ(row.asking->find_assoc(row.t, row.other), row.want);
    }
    EXPECT_EQ(b->get_n_assocs(sDependency::any), 0);
    EXPECT_EQ(b->get_n_assocs(sDependency::depends_on), 1);

    ha.destroy(); // takes b with it; c depends on a and goes too
    EXPECT_EQ(sorted(log), sorted({"a", "b", "c"}));
}

TEST(sAnchorTest, WalksStopPastEitherEnd)
{
    Log log;
    auto* a = new Probe(&log, "a");
    Holder ha(a);
    Holder hb(new Probe(&log, "b"));
    sAssociation* first = a->new_assoc(sDependency::plain, hb.get_object());
    a->new_assoc(sDependency::mutual, hb.get_object());
    sAssociation* third = a->new_assoc(sDependency::plain, hb.get_object());

    // The index is both input and result: a walk starts beside it and leaves it at the match. It
    // runs over all of a's associations, not just those of the asked type, so the plain ones are
    // at 0 and 2, with the mutual one at 1 passed over.
    int i = -1;
    EXPECT_EQ(a->get_next_assoc(i, sDependency::plain), first);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(a->get_next_assoc(i, sDependency::plain), third);
    EXPECT_EQ(i, 2);
    // With no match left the index rests at 3, the number of associations, and a further call does
    // not move it on.
    EXPECT_EQ(a->get_next_assoc(i, sDependency::plain), nullptr);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(a->get_next_assoc(i, sDependency::plain), nullptr);
    EXPECT_EQ(i, 3);

    EXPECT_EQ(a->get_previous_assoc(i, sDependency::plain), third);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(a->get_previous_assoc(i, sDependency::plain), first);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(a->get_previous_assoc(i, sDependency::plain), nullptr);
    EXPECT_EQ(i, -1);
    ha.destroy();
}

TEST(sAnchorTest, RemoveAssocDeletesTheAssociationAndReleasesItsEnds)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    sAnchor* a = ha.get_object();
    auto* b = new Probe(&log, "b");
    a->new_assoc(sDependency::dependant, b);

    a->remove_assoc(sDependency::depends_on, b); // no such association
    // Null stands for a missing end, not for whichever anchor is there, so this removes nothing.
    a->remove_assoc(sDependency::dependant, nullptr);
    EXPECT_EQ(a->get_n_assocs(sDependency::any), 1);

    a->remove_assoc(sDependency::dependant, b);
    EXPECT_EQ(log, Log{"b"}); // nothing else held it
    EXPECT_EQ(a->get_n_assocs(sDependency::any), 0);
    EXPECT_EQ(a->get_refcount(), 1);
}

TEST(sAnchorTest, RemovingTheLastHolderOfTheAskingAnchorDeletesIt)
{
    Log log;
    auto* a = new Probe(&log, "a");
    Holder hb(new Probe(&log, "b"));
    a->new_assoc(sDependency::plain, hb.get_object());
    // The association held a as well as b, and nothing else held a, so the call deletes the very
    // anchor it is made on. The pointer must not be used afterwards.
    a->remove_assoc(sDependency::plain, hb.get_object());
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(hb.get_object()->get_refcount(), 1);
}

TEST(sAnchorTest, ACopyHasNoAssociationsAndAssignmentKeepsTheTargets)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hb(new Probe(&log, "b"));
    ha.get_object()->new_assoc(sDependency::dependant, hb.get_object());

    {
        // The copy is a bare sAnchor and no Probe, so its end is not logged. Had it taken over the
        // association, its end would have carried b away.
        sAnchor copy(*ha.get_object());
        EXPECT_EQ(copy.get_n_assocs(sDependency::any), 0);
        EXPECT_EQ(copy.get_refcount(), 0);
        EXPECT_EQ(ha.get_object()->get_n_assocs(sDependency::any), 1);
    }

    Holder hc(new Probe(&log, "c"));
    auto* d = new Probe(&log, "d");
    hc.get_object()->new_assoc(sDependency::dependant, d);
    *hc.get_object() = *ha.get_object();
    // c keeps its association with d instead of receiving a's with b, so its two holds are still
    // hc and that association.
    EXPECT_EQ(hc.get_object()->get_n_assocs(sDependency::dependant), 1);
    EXPECT_EQ(hc.get_object()->get_refcount(), 2);

    // The assigned anchor still tells its association when it dies: its dependant goes too.
    hc.destroy();
    EXPECT_EQ(log, (Log{"c", "d"}));
    ha.destroy();
    EXPECT_EQ(log, (Log{"c", "d", "a", "b"}));
}
