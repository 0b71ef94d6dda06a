/*
 * Checks sElementIterator, which steps forward and back over the children of one element that have
 * a given type or a type derived from it. Folder builds four children, of which "o" has an
 * unrelated type. The iterator starts before the first match; next and prev move it and give the
 * element reached, or null beyond either end. Copies move on their own.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const sKey name_key("name");

std::string name_of(const sElement* e)
{
    return e ? e->get_value(name_key).get_string() : "(null)";
}

// Children t0, o (another type), d (derived from t), t1.
struct Folder
{
    Folder()
    {
        // Runs for each Folder, twice in one of the tests, so registering the same pair again must
        // still give 0.
        EXPECT_EQ(sElement::register_type(derived, t), 0);
        add("t0", t);
        add("o", other);
        add("d", derived);
        add("t1", t);
    }
    void add(const char* name, const sType& type)
    {
        auto* e = new sElement(type);
        EXPECT_EQ(e->set_value(name_key, sValue(name)), 0);
        EXPECT_EQ(root.insert(e), 0);
    }
    const sType t{"sElementIteratorTest.t"};
    const sType derived{"sElementIteratorTest.derived"};
    const sType other{"sElementIteratorTest.other"};
    sElement root;
};

} // namespace

TEST(sElementIteratorTest, WalksTheChildrenOfTheTypeForwardAndBack)
{
    Folder f;
    sElementIterator it(f.root, f.t);
    EXPECT_EQ(it.operator->(), nullptr);
    std::vector<std::string> seen;
    while (it)
        seen.push_back(name_of(it.next()));
    EXPECT_EQ(seen, (std::vector<std::string>{"t0", "d", "t1"}));
    EXPECT_TRUE(it.is_done());
    EXPECT_TRUE(!it);
    // Being done means that no further element follows; the iterator still stands on the last one.
    EXPECT_EQ(name_of(it.operator->()), "t1");

    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(name_of(it.prev()), "t1") << "past the end stays one step past";
    EXPECT_EQ(name_of(it.prev()), "d");
    EXPECT_EQ(name_of(it.prev()), "t0");
    // The front works like the end: however often prev is called there, one next leads back to t0.
    EXPECT_EQ(it.prev(), nullptr);
    EXPECT_EQ(it.prev(), nullptr);
    EXPECT_EQ(name_of(it.next()), "t0");
}

TEST(sElementIteratorTest, CopiesKeepTheSnapshotAndThePosition)
{
    Folder f;
    sElementIterator it(f.root, f.t);
    it.next();
    it.next();
    sElementIterator copied(it);
    EXPECT_EQ(name_of(copied.operator->()), "d");
    EXPECT_EQ(name_of(copied.next()), "t1");
    EXPECT_EQ(name_of(it.operator->()), "d") << "the original keeps its own position";

    Folder empty;
    empty.root.destroy_all();
    sElementIterator assigned(empty.root, empty.t);
    EXPECT_TRUE(assigned.is_done());
    // The assignment replaces both the empty list and the position. it stands on "d", so the next
    // element is "t1", although the iterator was made for another parent.
    assigned = it;
    EXPECT_EQ(name_of(assigned.next()), "t1");
}

TEST(sElementIteratorTest, AnElementWithoutSuchChildrenIsDoneAtOnce)
{
    Folder f;
    sElementIterator it(f.root, sType("sElementIteratorTest.absent"));
    EXPECT_TRUE(it.is_done());
    EXPECT_FALSE(static_cast<void*>(it));
    EXPECT_EQ(it.next(), nullptr);
    // An empty type takes all children, "o" included, which makes 4.
    sElementIterator all(f.root, sType());
    int n = 0;
    while (all) {
        all.next();
        ++n;
    }
    EXPECT_EQ(n, 4);
}
