#include <kesto/sPtrArray.h>
#include <kesto/SlabSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records its destruction in a shared log, so that tests see what an array deletes and when.
struct Probe
{
    Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    Probe(const Probe& other) = default;
    virtual ~Probe()
    {
        if (log)
            log->push_back(name);
    }
    bool operator==(const Probe& other) const { return name == other.name; }

    std::vector<std::string>* log;
    std::string name;
};

std::vector<std::string> names(const sPtrArray<Probe>& array)
{
    std::vector<std::string> out;
    for (int i = 0; i < array.get_count(); ++i)
        out.push_back(array.get_at(i)->name);
    return out;
}

} // namespace

TEST(sPtrArrayTest, OnlyAnOwningArrayDeletesWhatItRemoves)
{
    for (int owns : {1, 0}) {
        SCOPED_TRACE(owns);
        std::vector<std::string> log;
        Probe* a = new Probe(&log, "a");
        Probe* b = new Probe(&log, "b");
        {
            sPtrArray<Probe> array(owns);
            array.append(a);
            array.append(b);
            EXPECT_TRUE(array.remove(b));
            EXPECT_EQ(log, owns ? std::vector<std::string>{"b"} : std::vector<std::string>{});
            EXPECT_EQ(array.get_count(), 1);
            EXPECT_EQ(array.get_at(0), a);
        }
        if (!owns) {
            EXPECT_TRUE(log.empty());
            delete b;
            delete a;
        }
        EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    }
}

TEST(sPtrArrayTest, DropLastTakesTheLastEntryOffKeepingItAndTheRoom)
{
    for (int owns : {1, 0}) {
        SCOPED_TRACE(owns);
        std::vector<std::string> log;
        Probe a(nullptr, "a");
        Probe b(nullptr, "b");
        Probe c(&log, "c");
        sPtrArray<Probe> array(owns);
        array.reserve(3);
        array.append(&a);
        array.append(&b);
        array.append(&c);
        array.drop_last();
        EXPECT_EQ(names(array), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(array.get_capacity(), 3);
        array.drop_last();
        array.drop_last();
        array.drop_last(); // nothing left to take off
        EXPECT_EQ(array.get_count(), 0);
        EXPECT_EQ(array.get_capacity(), 3);
        EXPECT_EQ(array.get_at(0), nullptr);
        // Not deleted by the array, owning or not (they live on the stack here).
        EXPECT_TRUE(log.empty());
        array.append(&b);
        EXPECT_EQ(names(array), (std::vector<std::string>{"b"}));
        array.drop_last();
    }
}

TEST(sPtrArrayTest, OwningArrayDeletesItsEntriesLastFirst)
{
    std::vector<std::string> log;
    {
        sPtrArray<Probe> array(1);
        for (const char* n : {"a", "b", "c"})
            array.append(new Probe(&log, n));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));

    log.clear();
    sPtrArray<Probe> array(1);
    array.append(new Probe(&log, "x"));
    array.empty();
    EXPECT_EQ(log, std::vector<std::string>{"x"});
    EXPECT_EQ(array.get_count(), 0);
    EXPECT_EQ(array.get_at(0), nullptr);
}

TEST(sPtrArrayTest, CapacityGrowsInSixteensAndShrinksBack)
{
    sPtrArray<int> array;
    std::vector<int> values(40);
    EXPECT_EQ(array.get_capacity(), 0);
    array.append(&values[0]);
    EXPECT_EQ(array.get_capacity(), 15);
    for (int i = 1; i < 15; ++i)
        array.append(&values[i]);
    EXPECT_EQ(array.get_capacity(), 15);
    array.append(&values[15]);
    EXPECT_EQ(array.get_capacity(), 31);
    EXPECT_TRUE(array.remove(&values[3]));
    EXPECT_EQ(array.get_capacity(), 15);
    EXPECT_EQ(array.get_count(), 15);
    for (int i = 0, j = 0; i < 16; ++i) {
        if (i != 3) {
            EXPECT_EQ(array.get_at(j++), &values[i]) << i;
        }
    }
}

TEST(sPtrArrayTest, ReserveMakesRoomForJustThatManyAndKeepsTheEntries)
{
    sPtrArray<int> array;
    std::vector<int> values(40);
    array.reserve(5);
    EXPECT_EQ(array.get_capacity(), 5);
    EXPECT_EQ(array.get_count(), 0);
    for (int i = 0; i < 5; ++i)
        array.append(&values[i]);
    EXPECT_EQ(array.get_capacity(), 5);
    // Less room than there is changes nothing; more moves the entries into a block that size.
    array.reserve(3);
    EXPECT_EQ(array.get_capacity(), 5);
    array.reserve(7);
    EXPECT_EQ(array.get_capacity(), 7);
    ASSERT_EQ(array.get_count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(array.get_at(i), &values[i]) << i;
    // Beyond the reserved room it grows in its usual steps.
    for (int i = 5; i < 8; ++i)
        array.append(&values[i]);
    EXPECT_EQ(array.get_capacity(), 15);
    EXPECT_EQ(array.get_at(7), &values[7]);
}

TEST(sPtrArrayTest, FitLeavesRoomForJustTheEntriesAndGrowingThenTakesTheUsualSteps)
{
    std::vector<int> values(40);
    const struct
    {
        int entries;
        int room_after_one_more; // full at fit: one more takes (count + 1) with the low bits set
    } cases[] = {{1, 15}, {8, 15}, {15, 31}, {20, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        sPtrArray<int> array;
        for (int i = 0; i < c.entries; ++i)
            array.append(&values[i]);
        array.fit();
        EXPECT_EQ(array.get_capacity(), c.entries);
        ASSERT_EQ(array.get_count(), c.entries);
        for (int i = 0; i < c.entries; ++i)
            EXPECT_EQ(array.get_at(i), &values[i]) << i;
        array.append(&values[c.entries]);
        EXPECT_EQ(array.get_capacity(), c.room_after_one_more);
        EXPECT_EQ(array.get_at(c.entries), &values[c.entries]);
        EXPECT_EQ(array.get_at(0), &values[0]);
    }
    // An array that never had room keeps none; one left without entries gives its room up.
    sPtrArray<int> fresh;
    fresh.fit();
    EXPECT_EQ(fresh.get_capacity(), 0);
    sPtrArray<int> emptied;
    emptied.append(&values[0]);
    ASSERT_TRUE(emptied.remove(&values[0]));
    emptied.fit();
    EXPECT_EQ(emptied.get_capacity(), 0);
    EXPECT_EQ(emptied.get_at(0), nullptr);
    emptied.append(&values[1]);
    EXPECT_EQ(emptied.get_capacity(), 15);
}

TEST(sPtrArrayTest, InsertAtPlacesBeforeTheIndexAndIgnoresIndexesBeyondTheCount)
{
    std::vector<std::string> log;
    Probe a(nullptr, "a"), b(nullptr, "b"), c(nullptr, "c"), d(nullptr, "d"), e(nullptr, "e");
    sPtrArray<Probe> array;
    EXPECT_TRUE(array.insert_at(0, &b));
    EXPECT_TRUE(array.insert_at(0, &a));
    EXPECT_TRUE(array.insert_at(2, &d));
    EXPECT_TRUE(array.insert_at(2, &c));
    EXPECT_FALSE(array.insert_at(5, &e));
    EXPECT_FALSE(array.insert_at(-1, &e));
    EXPECT_EQ(names(array), (std::vector<std::string>{"a", "b", "c", "d"}));

    // Growing while inserting in the middle keeps the order.
    std::vector<Probe> more;
    for (int i = 0; i < 11; ++i)
        more.emplace_back(nullptr, "m");
    for (auto& m : more)
        array.append(&m);
    EXPECT_EQ(array.get_capacity(), 15);
    EXPECT_TRUE(array.insert_at(1, &e));
    EXPECT_EQ(array.get_capacity(), 31);
    EXPECT_EQ(array.get_count(), 16);
    EXPECT_EQ(array.get_at(0), &a);
    EXPECT_EQ(array.get_at(1), &e);
    EXPECT_EQ(array.get_at(2), &b);
    EXPECT_EQ(array.get_at(15), &more.back());
}

TEST(sPtrArrayTest, RemoveSearchesFromTheLastByIdentityThenByEquality)
{
    Probe x1(nullptr, "x"), y(nullptr, "y"), x2(nullptr, "x"), outside(nullptr, "x");
    Probe z(nullptr, "z");
    sPtrArray<Probe> array;
    for (Probe* p : {&x1, &y, &x2, &x1})
        array.append(p);

    // The last entry that is x1 itself goes, not the first one nor the equal x2.
    EXPECT_TRUE(array.remove(&x1));
    ASSERT_EQ(array.get_count(), 3);
    EXPECT_EQ(array.get_at(0), &x1);
    EXPECT_EQ(array.get_at(2), &x2);

    // No entry is `outside` itself: the last equal one goes.
    EXPECT_TRUE(array.remove(&outside));
    ASSERT_EQ(array.get_count(), 2);
    EXPECT_EQ(array.get_at(0), &x1);
    EXPECT_EQ(array.get_at(1), &y);

    EXPECT_FALSE(array.remove(&z));
    EXPECT_EQ(array.get_count(), 2);
    EXPECT_EQ(array.find(&y), 1);
    EXPECT_EQ(array.find(&z), -1);
}

TEST(sPtrArrayTest, SetAtReplacesOneSlotAndDeletesTheOwnedEntryItReplaces)
{
    struct Case
    {
        int owns;
        int index;
        bool replaces;
        std::vector<std::string> names_after;
        std::vector<std::string> deleted;
    };
    const Case cases[] = {
        {0, 0, true, {"n", "b", "c"}, {}},    {0, 2, true, {"a", "b", "n"}, {}},
        {1, 1, true, {"a", "n", "c"}, {"b"}}, {1, 3, false, {"a", "b", "c"}, {}},
        {1, -1, false, {"a", "b", "c"}, {}},  {0, 3, false, {"a", "b", "c"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owns " << c.owns << " index " << c.index);
        std::vector<std::string> log;
        std::vector<std::unique_ptr<Probe>> kept;
        sPtrArray<Probe> array(c.owns);
        for (const char* name : {"a", "b", "c"}) {
            kept.push_back(std::make_unique<Probe>(&log, name));
            array.append(c.owns ? kept.back().release() : kept.back().get());
        }
        auto replacement = std::make_unique<Probe>(&log, "n");
        const int room = array.get_capacity();

        EXPECT_EQ(array.set_at(c.index, replacement.get()), c.replaces);
        if (c.replaces && c.owns)
            static_cast<void>(replacement.release());

        EXPECT_EQ(names(array), c.names_after);
        EXPECT_EQ(log, c.deleted);
        EXPECT_EQ(array.get_capacity(), room);
        if (!c.owns)
            array.empty();
        log.clear();
    }
}

TEST(sPtrArrayTest, SetAtTheEntryItselfKeepsAnOwnedEntry)
{
    std::vector<std::string> log;
    sPtrArray<Probe> array(1);
    Probe* a = new Probe(&log, "a");
    array.append(a);
    EXPECT_TRUE(array.set_at(0, a));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(array.get_at(0), a);
}

TEST(sPtrArrayTest, GetAtOutOfRangeIsNull)
{
    int v = 0;
    sPtrArray<int> array;
    array.append(&v);
    for (int index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(array.get_at(index), nullptr);
        EXPECT_EQ(array[index], nullptr);
    }
    EXPECT_EQ(array.get_at(0), &v);
}

TEST(sPtrArrayTest, CopiesDuplicateOwnedEntriesAndShareTheOthers)
{
    std::vector<std::string> log;
    {
        sPtrArray<Probe> owning(1);
        owning.append(new Probe(&log, "a"));
        owning.append(new Probe(&log, "b"));
        sPtrArray<Probe> copy(owning);
        EXPECT_EQ(names(copy), (std::vector<std::string>{"a", "b"}));
        EXPECT_NE(copy.get_at(0), owning.get_at(0));
        EXPECT_TRUE(copy.remove(copy.get_at(0)));
        EXPECT_EQ(log, std::vector<std::string>{"a"});
        EXPECT_EQ(names(owning), (std::vector<std::string>{"a", "b"}));

        // Assignment first releases what it replaces.
        log.clear();
        sPtrArray<Probe> target(1);
        target.append(new Probe(&log, "old"));
        target = owning;
        EXPECT_EQ(log, std::vector<std::string>{"old"});
        EXPECT_EQ(names(target), (std::vector<std::string>{"a", "b"}));
        EXPECT_NE(target.get_at(1), owning.get_at(1));
        target = target;
        EXPECT_EQ(names(target), (std::vector<std::string>{"a", "b"}));
        log.clear();
    }
    // Three arrays, each deleting its own a and b (the copy had already lost its a).
    EXPECT_EQ(log.size(), 5u);

    Probe shared(nullptr, "s");
    sPtrArray<Probe> plain;
    plain.append(&shared);
    sPtrArray<Probe> plain_copy(plain);
    EXPECT_EQ(plain_copy.get_at(0), &shared);
    sPtrArray<Probe> plain_assigned;
    plain_assigned = plain;
    EXPECT_EQ(plain_assigned.get_at(0), &shared);
}

namespace {

// What a run of operations cost the array: how often it moved to a new block and how many entries
// it copied doing so, as seen through get_capacity (each new block copies the entries kept).
struct Moves
{
    long blocks = 0;
    long copied = 0;
};

template <class Step> Moves count_moves(sPtrArray<int>& array, int n, Step step)
{
    Moves moves;
    for (int i = 0; i < n; ++i) {
        int before = array.get_capacity();
        int kept = array.get_count();
        step(i);
        if (array.get_capacity() != before) {
            ++moves.blocks;
            moves.copied += std::min(kept, array.get_count());
        }
    }
    return moves;
}

} // namespace

TEST(sPtrArrayTest, AppendingAndRemovingCostLinearCopies)
{
    constexpr int n = 100000;
    int value = 0;
    sPtrArray<int> array;
    const Moves appended = count_moves(array, n, [&](int) { array.append(&value); });
    EXPECT_EQ(array.get_count(), n);
    // Doubling beyond the small sizes: at most about 2n copies and a few dozen blocks.
    EXPECT_LE(appended.copied, 2L * n) << appended.blocks;
    EXPECT_LE(appended.blocks, 40);

    // Appending and removing one entry at a full block does not move the block every time.
    while (array.get_count() < array.get_capacity())
        array.append(&value);
    const Moves toggled = count_moves(array, 1000, [&](int i) {
        if (i % 2)
            (void)array.remove(&value);
        else
            array.append(&value);
    });
    EXPECT_LE(toggled.blocks, 1);

    const int full = array.get_count();
    const Moves removed = count_moves(array, full, [&](int) { (void)array.remove(&value); });
    EXPECT_EQ(array.get_count(), 0);
    EXPECT_LE(removed.copied, 2L * full) << removed.blocks;
    EXPECT_LE(removed.blocks, 40);
}

TEST(sPtrArrayTest, LargeArraysShrinkOnlyFarBelowTheirRoom)
{
    int value = 0;
    sPtrArray<int> array;
    for (int i = 0; i < 1000; ++i)
        array.append(&value);
    const int room = array.get_capacity();
    EXPECT_GE(room, 1000);
    while (array.get_count() > room / 4 + 1)
        (void)array.remove(&value);
    EXPECT_EQ(array.get_capacity(), room);
    (void)array.remove(&value);
    EXPECT_LT(array.get_capacity(), room);
    EXPECT_GE(array.get_capacity(), array.get_count());
    // Emptied one by one, it ends in the small steps again.
    while (array.get_count() > 0)
        (void)array.remove(&value);
    EXPECT_EQ(array.get_capacity(), 15);
}

// A block of a size that few arrays take costs the heap little more than the block, and many
// blocks of one size cost little more than their bytes: the blocks are kept for reuse in slabs,
// and neither a slab held for one block nor the heap's share of each slab may weigh much.
TEST(sPtrArrayTest, PooledBlocksCostLittleMoreThanTheirBytes)
{
    auto in_use = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return static_cast<long>(info.uordblks + info.hblkhd + kesto_slabs::bytes_taken());
    };
    const struct
    {
        const char* label;
        int arrays;
        int room; // pointers in each array's block, a size no other test takes
    } cases[] = {
        {"one block", 1, 29},
        {"many blocks", 20000, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const long before = in_use();
        std::vector<sPtrArray<int>> arrays(static_cast<std::size_t>(c.arrays));
        const long vector_bytes = in_use() - before;
        for (auto& array : arrays)
            array.reserve(c.room);
        const long blocks = static_cast<long>(c.arrays) * c.room * static_cast<long>(sizeof(int*));
        const long taken = in_use() - before - vector_bytes;
        EXPECT_GE(taken, 0);
        EXPECT_LE(taken, blocks + std::max(2048L, blocks / 50));
    }
}
