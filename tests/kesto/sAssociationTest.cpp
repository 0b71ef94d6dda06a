/*
 * Tests a single association: what it answers to each of its ends, and what happens when an end is
 * replaced, lost, copied or assigned. A Holder counts as one reference on an anchor and each end
 * of an association as another, so the reference count tells who still holds it, while Probe
 * anchors log their deaths. An association made on the heap deletes itself once an end is gone, so
 * a test must not use its pointer after that. A copy on the stack only has the lost end cleared.
 */
#include <kesto/LifeLine.h>
#include <kesto/sAnchor.h>
#include <kesto/sAssociation.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Stays in the unnamed namespace, since sAnchorTest.cpp has a different class of the same name and
// the two would clash in one program.
class Probe : public sAnchor
{
public:
    Probe(Log* log, std::string name) : log(log), name(std::move(name)) {}
    ~Probe() override { log->push_back(name); }

private:
    Log* log;
    std::string name;
};

// Records its deletion, so that a test sees the association delete itself.
class CountedAssoc : public sAssociation
{
public:
    CountedAssoc(int* deaths, sAnchor* a1, sDependency::type t, sAnchor* a2)
        : sAssociation(LifeLine<sAnchor>(a1), t, LifeLine<sAnchor>(a2)), deaths(deaths)
    {
    }
    ~CountedAssoc() override { ++*deaths; }

private:
    // Points to a counter of the test, which can still be read when the association is gone.
    int* deaths;
};

using Holder = LifeLine<sAnchor>;

} // namespace

TEST(sAssociationTest, TheSecondEndSeesOnlyADependencyAndThatReversed)
{
    // The values index the asking array below, so the two must stay in the same order.
    enum Side { first, second, none, stranger };
    // For each query type 0 to 4, whether has_type answers true.
    const struct
    {
        sDependency::type type;
        Side side;
        // One character for each query, '1' for true. A dependant association answers "00010" to
        // its second end: only query 3 is true, the one a depends_on association grants its first
        // end, and query 0 is not. A null asker is answered like the first end.
        const char* answers;
    } cases[] = {
        {sDependency::plain, first, "11000"},      {sDependency::plain, second, "00000"},
        {sDependency::dependant, first, "10100"},  {sDependency::dependant, second, "00010"},
        {sDependency::depends_on, first, "10010"}, {sDependency::depends_on, second, "00100"},
        {sDependency::mutual, first, "10001"},     {sDependency::mutual, second, "00000"},
        {sDependency::dependant, none, "10100"},   {sDependency::dependant, stranger, "00000"},
        {sDependency::plain, stranger, "00000"},
    };
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hb(new Probe(&log, "b"));
    Holder hs(new Probe(&log, "stranger"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", side " << c.side);
        sAssociation* assoc = ha.get_object()->new_assoc(c.type, hb.get_object());
        const sAnchor* asking[] = {ha.get_object(), hb.get_object(), nullptr, hs.get_object()};
        const sAnchor* a = asking[c.side];
        sAnchor* opposite = c.side == second ? ha.get_object() : hb.get_object();
        for (int t = 0; t <= 4; ++t) {
            SCOPED_TRACE(testing::Message() << "query " << t);
            bool want = c.answers[t] == '1';
            EXPECT_EQ(assoc->has_type(sDependency::type(t), a), want);
            EXPECT_EQ(assoc->get_anchor(sDependency::type(t), a), want ? opposite : nullptr);
        }
        // Deleting it releases both ends, so the next row starts with anchors held by their
        // Holders alone.
        delete assoc;
    }
    EXPECT_EQ(ha.get_object()->get_refcount(), 1);
    EXPECT_EQ(hb.get_object()->get_refcount(), 1);
}

TEST(sAssociationTest, SettingAnEndMovesTheAssociationToTheNewAnchor)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hc(new Probe(&log, "c"));
    auto* b = new Probe(&log, "b");
    sAssociation* assoc = ha.get_object()->new_assoc(sDependency::dependant, b);

    assoc->set_anchor2(hc.get_object());
    EXPECT_EQ(log, Log{"b"}); // the association was all that held it
    EXPECT_EQ(assoc->get_anchor2(), hc.get_object());
    // The list entry moved along with the end: c now sees itself as depending on a.
    EXPECT_EQ(hc.get_object()->find_assoc(sDependency::depends_on, ha.get_object()), assoc);
    EXPECT_EQ(hc.get_object()->get_refcount(), 2);

    assoc->set_anchor2(hc.get_object()); // unchanged: nothing happens
    EXPECT_EQ(hc.get_object()->get_refcount(), 2);

    ha.destroy(); // the dependency now leads to c
    EXPECT_EQ(log, (Log{"b", "a", "c"}));
    EXPECT_EQ(hc.get_object(), nullptr);
}

TEST(sAssociationTest, LosingAnEndDeletesTheAssociationAndFollowsTheDependency)
{
    const struct
    {
        sDependency::type type;
        bool first_survives;
    } cases[] = {
        {sDependency::plain, true},
        {sDependency::dependant, true},
        {sDependency::depends_on, false},
        {sDependency::mutual, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Log log;
        int deaths = 0;
        Holder ha(new Probe(&log, "a"));
        Holder hb(new Probe(&log, "b"));
        auto* assoc = new CountedAssoc(&deaths, ha.get_object(), c.type, hb.get_object());
        // Clearing the second end acts as its loss: depends_on and mutual take a along, though b
        // itself lives on in its Holder. The association deletes itself within the call, so assoc
        // must not be used afterwards.
        assoc->set_anchor2(nullptr);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(ha.get_object() != nullptr, c.first_survives);
        EXPECT_EQ(log, c.first_survives ? Log{} : Log{"a"});
        ASSERT_NE(hb.get_object(), nullptr);
        EXPECT_EQ(hb.get_object()->get_refcount(), 1);
        EXPECT_EQ(hb.get_object()->find_assoc(sDependency::any, nullptr), nullptr);
    }
}

TEST(sAssociationTest, ChangeAnchorHandsTheEntryOnToTheNewEnd)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hb(new Probe(&log, "b"));
    Holder hc(new Probe(&log, "c"));
    sAssociation* assoc = ha.get_object()->new_assoc(sDependency::dependant, hb.get_object());

    // Gives 1 when the old anchor was an end and has been replaced, and 0 when it is no end, as in
    // the second call, where c already has b's place.
    EXPECT_EQ(assoc->change_anchor(hb.get_object(), hc.get_object()), 1);
    EXPECT_EQ(assoc->change_anchor(hb.get_object(), hc.get_object()), 0);
    EXPECT_EQ(assoc->get_anchor2(), hc.get_object());
    EXPECT_EQ(hb.get_object()->find_assoc(sDependency::any, ha.get_object()), nullptr);
    EXPECT_EQ(hb.get_object()->get_refcount(), 1);
    EXPECT_EQ(hc.get_object()->find_assoc(sDependency::depends_on, ha.get_object()), assoc);

    // b no longer has the association: its death leaves it alone.
    hb.destroy();
    EXPECT_EQ(ha.get_object()->find_assoc(sDependency::dependant, hc.get_object()), assoc);
    ha.destroy();
    EXPECT_EQ(log, (Log{"b", "a", "c"}));
}

TEST(sAssociationTest, ChangeAnchorOnBothEndsOfASelfAssociation)
{
    Log log;
    auto* a = new Probe(&log, "a");
    Holder hb(new Probe(&log, "b"));
    sAssociation* assoc = a->new_assoc(sDependency::plain, a);
    // Both ends move in the one call, which still gives 1 and not 2. The only holds on a go with
    // them, so a dies, and b ends with three: its Holder and the two ends.
    EXPECT_EQ(assoc->change_anchor(a, hb.get_object()), 1);
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(hb.get_object()->get_refcount(), 3);
    hb.destroy();
    EXPECT_EQ(log, (Log{"a", "b"}));
}

TEST(sAssociationTest, ACopyIsListedByNeitherEndAndOutlivesThemSafely)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hb(new Probe(&log, "b"));
    sAssociation* original = ha.get_object()->new_assoc(sDependency::plain, hb.get_object());
    {
        sAssociation copy(*original);
        EXPECT_EQ(copy.get_anchor1(), ha.get_object());
        EXPECT_EQ(copy.get_type(), sDependency::plain);
        EXPECT_EQ(ha.get_object()->get_n_assocs(sDependency::any), 1);
        // The three are the Holder, the original and the copy: a copy holds its ends although they
        // do not list it.
        EXPECT_EQ(ha.get_object()->get_refcount(), 3);
        hb.destroy();
        // b's death deletes the original but only clears the copy's end; an object on the stack
        // must not delete itself.
        EXPECT_EQ(copy.get_anchor2(), nullptr);
        EXPECT_EQ(copy.get_anchor1(), ha.get_object());
        EXPECT_EQ(ha.get_object()->get_n_assocs(sDependency::any), 0);
    }
    EXPECT_EQ(ha.get_object()->get_refcount(), 1);
    EXPECT_EQ(log, Log{"b"});
}

TEST(sAssociationTest, AssignmentMovesTheEntriesToTheNewEnds)
{
    Log log;
    Holder ha(new Probe(&log, "a"));
    Holder hb(new Probe(&log, "b"));
    Holder hc(new Probe(&log, "c"));
    Holder hd(new Probe(&log, "d"));
    sAssociation* source = ha.get_object()->new_assoc(sDependency::dependant, hb.get_object());
    sAssociation* target = hc.get_object()->new_assoc(sDependency::plain, hd.get_object());

    *target = *source;
    // The target now joins a to b as the source does, and has left the lists of c and d, whose
    // counts fall back to their Holders alone.
    EXPECT_EQ(target->get_anchor1(), ha.get_object());
    EXPECT_EQ(target->get_type(), sDependency::dependant);
    EXPECT_EQ(hc.get_object()->get_n_assocs(sDependency::any), 0);
    EXPECT_EQ(hc.get_object()->get_refcount(), 1);
    EXPECT_EQ(hd.get_object()->get_refcount(), 1);
    EXPECT_EQ(ha.get_object()->get_n_assocs(sDependency::dependant), 2);

    // c and d no longer know the association: their deaths must not reach it.
    hc.destroy();
    hd.destroy();
    ha.destroy();
    // b is logged once although two dependant associations now lead to it from a.
    EXPECT_EQ(log, (Log{"c", "d", "a", "b"}));
}
