/*
 * Tests the AVL set, map, base tree and iterators of kesto/Avl.h. Checked adds to a tree a
 * recursive audit, which tests run after changes; walk() gathers what an iterator yields, to
 * compare with range() or with a std::set given the same operations. IntTree drives the base
 * interface with nodes made by the caller, and Counted shows which values a tree still holds.
 * Counted::live is shared between tests, so those that use it set it to zero before they build a
 * tree.
 */
#include <kesto/Avl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks order, balance fields and heights of the whole tree; reads the protected root.
template <class Tree> class Checked : public Tree
{
public:
    using Tree::Tree;

    // Empty when the tree is a valid AVL tree holding getSize() nodes, else what is wrong.
    std::string problems() const
    {
        std::string out;
        int nodes = 0;
        height(this->root, nullptr, nullptr, nodes, out);
        // The audit counts the nodes it reaches, so a node lost in a rotation shows here even when
        // the rest is well formed.
        if (nodes != this->getSize())
            out += "size " + std::to_string(this->getSize()) + " but " + std::to_string(nodes) +
                   " nodes; ";
        return out;
    }

private:
    // What compare() takes as the key of a node: the element of a set, the key of a map's pair.
    static const void* key_of(const AvlNode* node)
    {
        // A map's item is a pair with a key member, a set's item is the element itself; the choice
        // is made at compile time for each kind of tree.
        if constexpr (requires { Tree::item(node).key; })
            return &Tree::item(node).key;
        else
            return &Tree::item(node);
    }

    // Works out the height from the leaves up instead of trusting the balance fields. lower and
    // upper are the nearest ancestors that bound this subtree, null where it is open. They catch a
    // key that suits its parent but not a higher ancestor: under root 4 with left child 2, a 5 to
    // the right of 2 passes against 2 and fails against upper 4.
    int height(const AvlNode* node, const AvlNode* lower, const AvlNode* upper, int& nodes,
               std::string& out) const
    {
        if (!node)
            return 0;
        ++nodes;
        const void* key = key_of(node);
        // Equality fails too, so a key stored twice is reported.
        if (lower && this->compare(key, lower) <= 0)
            out += "order broken; ";
        if (upper && this->compare(key, upper) >= 0)
            out += "order broken; ";
        int l = height(node->left, lower, node, nodes, out);
        int r = height(node->right, node, upper, nodes, out);
        // The field holds right height minus left: a node with one right leaf has l 0 and r 1, and
        // must say 1.
        if (node->balance != r - l)
            out += "balance field " + std::to_string(node->balance) + " for heights " +
                   std::to_string(l) + "/" + std::to_string(r) + "; ";
        if (r - l > 1 || l - r > 1)
            out += "unbalanced; ";
        return 1 + std::max(l, r);
    }
};

using IntSet = Checked<AvlSet<int>>;

// Reads each node as one of AvlTemplate<int>, so it fits an AvlSet<int> but not an IntTree. A null
// bound leaves that end open.
std::vector<int> walk(const AvlBase& tree, const int* low = nullptr, const int* high = nullptr)
{
    std::vector<int> out;
    AvlIterBase iter(tree, low, high);
    while (AvlNode* node = iter.getNext())
        out.push_back(AvlTemplate<int>::item(node));
    return out;
}

// Both ends are included; the result is empty when from is above to.
std::vector<int> range(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

// A tree over the base interface alone, as a caller with its own node type uses it.
struct IntNode : AvlNode
{
    explicit IntNode(int key) : key(key) {}
    int key;
};

class IntTree : public AvlBase
{
public:
    IntTree() : AvlBase(&compareKey) {}
    // The nodes must go here: in the base destructor a virtual call no longer reaches this class's
    // deleteNode(), and the deleted list would be gone.
    ~IntTree() override { removeAll(); }
    std::vector<int> deleted;

protected:
    void deleteNode(AvlNode* node) override
    {
        // The key is noted first, as the node cannot be read once freed.
        deleted.push_back(static_cast<IntNode*>(node)->key);
        delete static_cast<IntNode*>(node);
    }

private:
    static int compareKey(const void* key, const AvlNode* node)
    {
        // Only the sign matters to the tree. The keys must lie close enough for their difference
        // to fit an int.
        return *static_cast<const int*>(key) - static_cast<const IntNode*>(node)->key;
    }
};

// Counts its live instances, so that tests see what a tree frees.
struct Counted
{
    // A plain int, so Counted values belong only in trees used by one thread.
    static int live;
    explicit Counted(int v = 0) : v(v) { ++live; }
    // A copy is one more instance to be destroyed; without this count live would fall below zero.
    // Assignment makes no instance and so counts nothing.
    Counted(const Counted& other) : v(other.v) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
    int v;
};
int Counted::live = 0;

} // namespace

TEST(AvlTest, AscendingInsertsStayBalancedAndIterateInOrder)
{
    IntSet set;
    // Ascending keys would turn a tree that never rotates into a list 1000 nodes high.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_TRUE(set.insert(i));
    EXPECT_EQ(set.problems(), "");
    EXPECT_EQ(set.size(), 1000);
    // 1.44 * log2(1000) is a little over 14.
    EXPECT_LE(AvlIterBase(set).getHeight(), 14);
    EXPECT_EQ(walk(set), range(1, 1000));
}

TEST(AvlTest, IterationKeepsWithinTheBounds)
{
    IntSet set;
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(set.insert(i));
    // Holds even keys only, so the bounds 9 and 21 match no node: the walk must begin at the next
    // key above, 10, and end at 20.
    IntSet evens;
    for (int i = 2; i <= 60; i += 2)
        ASSERT_TRUE(evens.insert(i));

    const std::optional<int> none;
    const struct
    {
        const char* name;
        const IntSet* tree;
        std::optional<int> low;
        std::optional<int> high;
        std::vector<int> want;
    } cases[] = {
        {"10 to 20", &set, 10, 20, range(10, 20)},
        {"no bounds", &set, none, none, range(1, 30)},
        {"only high", &set, none, 5, range(1, 5)},
        {"only low", &set, 25, none, range(25, 30)},
        {"one key", &set, 15, 15, {15}},
        {"bounds around the tree", &set, -5, 99, range(1, 30)},
        {"above the tree", &set, 31, 40, {}},
        {"low above high", &set, 20, 10, {}},
        {"bounds not in the tree", &evens, 9, 21, {10, 12, 14, 16, 18, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(*c.tree, c.low ? &*c.low : nullptr, c.high ? &*c.high : nullptr), c.want);
    }
}

TEST(AvlTest, FinishedIterationStaysFinished)
{
    IntSet set;
    ASSERT_TRUE(set.insert(1));
    AvlIterBase iter(set);
    EXPECT_NE(iter.getNext(), nullptr);
    EXPECT_EQ(iter.getNext(), nullptr);
    // Asking again after the end must give null again, not start over.
    EXPECT_EQ(iter.getNext(), nullptr);

    IntSet none;
    AvlIterBase empty_iter(none);
    EXPECT_EQ(empty_iter.getHeight(), 0);
    EXPECT_EQ(empty_iter.getNext(), nullptr);
}

TEST(AvlTest, DuplicateInsertKeepsTheFirstNode)
{
    IntTree tree;
    auto* first = new IntNode(5);
    auto* second = new IntNode(5);
    int key = 5;
    EXPECT_TRUE(tree.insert(&key, first));
    EXPECT_FALSE(tree.insert(&key, second));
    EXPECT_EQ(tree.getNode(&key), first);
    EXPECT_EQ(tree.getSize(), 1);
    delete second; // refused, so still the caller's

    // The map makes its own nodes; a refused insert must not overwrite the value already stored.
    Avl<int, std::string> map;
    EXPECT_TRUE(map.insert(7, "first"));
    EXPECT_FALSE(map.insert(7, "second"));
    ASSERT_NE(map.find(7), nullptr);
    EXPECT_EQ(*map.find(7), "first");
    EXPECT_EQ(map.size(), 1);
}

TEST(AvlTest, RemovingAnyNodeOfThreeLeavesAValidTree)
{
    // Inserting 2, 1, 3 makes 2 the root over two leaves, so the first round removes a node with
    // two children and the others a leaf.
    for (int gone : {2, 1, 3}) {
        SCOPED_TRACE(gone);
        IntSet set;
        for (int i : {2, 1, 3})
            ASSERT_TRUE(set.insert(i));
        EXPECT_TRUE(set.remove(gone));
        EXPECT_EQ(set.problems(), "");
        EXPECT_EQ(set.size(), 2);
        EXPECT_FALSE(set.contains(gone));
        std::vector<int> want;
        for (int i : {1, 2, 3})
            if (i != gone)
                want.push_back(i);
        EXPECT_EQ(walk(set), want);
    }
}

TEST(AvlTest, RemoveDeletesThroughTheNodeDeleterAndIgnoresAbsentKeys)
{
    IntTree tree;
    // This order fills three levels without a rotation, leaving 4 as a root with two full
    // subtrees.
    for (int i : {4, 2, 6, 1, 3, 5, 7}) {
        int key = i;
        ASSERT_TRUE(tree.insert(&key, new IntNode(i)));
    }
    int absent = 9;
    EXPECT_FALSE(tree.remove(&absent));
    EXPECT_EQ(tree.getSize(), 7);
    int root = 4;
    EXPECT_TRUE(tree.remove(&root));
    // Another node has to take the root's place, yet the one handed to the deleter must be 4 and
    // not its replacement.
    EXPECT_EQ(tree.deleted, std::vector<int>{4});
    EXPECT_FALSE(tree.contains(&root));
    for (int i : {1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(tree.contains(&i)) << i;
    tree.removeAll();
    EXPECT_EQ(tree.getSize(), 0);
    // The six nodes left join the 4 deleted before.
    EXPECT_EQ(tree.deleted.size(), 7u);
    EXPECT_FALSE(tree.contains(&absent));
}

TEST(AvlTest, RandomInsertsAndRemovesMatchStdSet)
{
    std::mt19937 random(20261218);
    // With 500 keys over 20000 steps, many inserts meet a key already there and many removes an
    // absent one, so both results of each call are compared.
    std::uniform_int_distribution<int> key(0, 499);
    IntSet set;
    std::set<int> model;
    for (int step = 0; step < 20000; ++step) {
        int k = key(random);
        if (random() % 2) {
            ASSERT_EQ(set.insert(k), model.insert(k).second) << "insert " << k;
        } else {
            ASSERT_EQ(set.remove(k), model.erase(k) == 1) << "remove " << k;
        }
        // The audit visits the whole tree, so it runs only at steps 0, 97, 194 and so on.
        if (step % 97 == 0) {
            ASSERT_EQ(set.problems(), "") << "after step " << step;
            ASSERT_EQ(walk(set), std::vector<int>(model.begin(), model.end()));
        }
    }
    EXPECT_EQ(set.problems(), "");
    EXPECT_EQ(walk(set), std::vector<int>(model.begin(), model.end()));
    // Emptying the rest one by one exercises every removal case down to the empty tree.
    for (int k : std::vector<int>(model.begin(), model.end())) {
        ASSERT_TRUE(set.remove(k));
        ASSERT_EQ(set.problems(), "");
    }
    EXPECT_EQ(set.size(), 0);
}

TEST(AvlTest, TreesFreeTheirNodes)
{
    Counted::live = 0;
    {
        Avl<int, Counted> map;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(map.insert(i, Counted(i)));
        // The temporaries passed to insert() are dead by now, so only the stored values count.
        EXPECT_EQ(Counted::live, 100);
        EXPECT_TRUE(map.remove(50));
        EXPECT_EQ(Counted::live, 99);
        // Here empty() removes all nodes, unlike the question a standard container's empty() asks.
        map.empty();
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(map.size(), 0);
        // The emptied map must still take inserts, and this last node is left for its destructor
        // to free.
        ASSERT_TRUE(map.insert(1, Counted(1)));
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(AvlTest, CopiesOwnTheirNodes)
{
    Counted::live = 0;
    {
        Checked<Avl<int, Counted>> original;
        for (int i = 1; i <= 20; ++i)
            ASSERT_TRUE(original.insert(i, Counted(i)));

        Checked<Avl<int, Counted>> copy(original);
        EXPECT_EQ(Counted::live, 40);
        EXPECT_EQ(copy.problems(), "");
        EXPECT_NE(copy.find(10), original.find(10));
        copy.find(10)->v = -10;
        // Removing from the copy restructures it; the original must keep all 20 keys and its own
        // value for 10.
        EXPECT_TRUE(copy.remove(5));
        EXPECT_TRUE(copy.remove(8));
        EXPECT_EQ(original.problems(), "");
        EXPECT_EQ(original.size(), 20);
        EXPECT_EQ(original.find(10)->v, 10);
        EXPECT_TRUE(original.contains(5));

        Checked<Avl<int, Counted>> assigned;
        ASSERT_TRUE(assigned.insert(99, Counted(99)));
        assigned = copy;
        EXPECT_FALSE(assigned.contains(99));
        EXPECT_EQ(assigned.size(), 18);
        EXPECT_EQ(assigned.problems(), "");
        // Self-assignment must not free the nodes it is about to copy.
        assigned = assigned;
        EXPECT_EQ(assigned.size(), 18);
        // 20 in the original and 18 each in copy and assigned; the value under 99 was freed by the
        // assignment.
        EXPECT_EQ(Counted::live, 20 + 18 + 18);
    }
    // Each copy freed its own nodes exactly once (a shared node would be freed twice).
    EXPECT_EQ(Counted::live, 0);
}

namespace {

// A value whose destruction removes a key from another tree, as an entry that leaves a
// registry when it dies does.
struct Unregisters
{
    Checked<AvlSet<int>>* other = nullptr;
    int key = 0;
    Unregisters() = default;
    Unregisters(Checked<AvlSet<int>>* other, int key) : other(other), key(key) {}
    // A copy carries the same pointer and key, so its death removes the key as well.
    Unregisters(const Unregisters&) = default;
    ~Unregisters()
    {
        if (other)
            other->remove(key);
    }
};

} // namespace

TEST(AvlTest, RemovalInsideAnotherTreesRemovalDisturbsNeither)
{
    Checked<AvlSet<int>> registry;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(registry.insert(i));
    {
        Checked<Avl<int, Unregisters>> owners;
        for (int i = 0; i < 200; ++i) {
            // Inserted with a null pointer and armed in place afterwards, so that the death of
            // entry or another copy removes nothing from the registry.
            Unregisters entry(nullptr, 0);
            ASSERT_TRUE(owners.insert(i, entry));
            owners.find(i)->other = &registry;
            owners.find(i)->key = 199 - i;
        }
        for (int i = 0; i < 200; i += 3) {
            // Destroying the value calls registry.remove() while this removal is under way.
            // Working state shared between trees would be overwritten by the inner call. Removing
            // 0 here takes 199 from the registry.
            ASSERT_TRUE(owners.remove(i));
            ASSERT_EQ(owners.problems(), "") << "owners after removing " << i;
            ASSERT_EQ(registry.problems(), "") << "registry after removing " << i;
            ASSERT_FALSE(registry.contains(199 - i));
        }
        // Disarms the remaining values, so that the destruction of owners leaves the registry
        // alone.
        for (AvlIterBase iter(owners); AvlNode* node = iter.getNext();)
            AvlTemplate<Assoc<int, Unregisters>>::item(node).value.other = nullptr;
    }
    // The steps 0, 3, up to 198 make 67 removals, which leaves 133.
    EXPECT_EQ(registry.size(), 200 - 67);
}

TEST(AvlTest, TreesOnDifferentThreadsStayValid)
{
    // Each thread has its own set and model. It reports through result, which the test reads only
    // after join().
    auto churn = [](unsigned seed, std::string* result) {
        std::mt19937 random(seed);
        IntSet set;
        std::set<int> model;
        for (int step = 0; step < 20000; ++step) {
            int k = int(random() % 300);
            if (random() % 2 ? set.insert(k) != model.insert(k).second
                             : set.remove(k) != (model.erase(k) == 1)) {
                *result = "differs at step " + std::to_string(step);
                return;
            }
        }
        *result = set.problems();
    };
    // The starting text makes the test fail if a thread never stores its result.
    std::string first = "not run", second = "not run";
    std::thread a(churn, 1u, &first);
    std::thread b(churn, 2u, &second);
    a.join();
    b.join();
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
}

TEST(AvlTest, MapIteratorGivesPairsInKeyOrderWithinBounds)
{
    Avl<std::string, int> map;
    for (const char* k : {"pear", "apple", "fig", "kiwi", "date"})
        ASSERT_TRUE(map.insert(k, int(std::string(k).size())));
    // "b" is no key, so the walk starts at "date"; "kiwi" is one and is included, while "pear"
    // lies beyond it.
    std::string low = "b", high = "kiwi";
    AvlIter<std::string, int> iter(map, &low, &high);
    std::vector<std::string> keys;
    while (Assoc<std::string, int>* pair = iter.getNext()) {
        keys.push_back(pair->key);
        EXPECT_EQ(pair->value, int(pair->key.size()));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "fig", "kiwi"}));

    EnumIfc<Assoc<std::string, int>>* all = new AvlIter<std::string, int>(map);
    int count = 0;
    while (all->getNext())
        ++count;
    EXPECT_EQ(count, 5);
    // Frees the iterator through its Interface base, not through the type it was made with.
    delete static_cast<Interface*>(all);
}
