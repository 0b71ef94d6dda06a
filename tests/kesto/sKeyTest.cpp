/*
 * Checks that keys made from equal texts are one key, and that the tables behind them store, find
 * and free texts consistently. Keys are compared by identity and then read back through their
 * const char* conversion. The sKey tests work on the shared table that sKey::keys() returns, while
 * the table and set tests each build a local one and can empty it freely. Two globals and the last
 * test together cover keys used before main and during exit.
 */
#include <kesto/sKey.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Built before every other global of the tests and so destroyed after all of them, also after a
// key table that the first key made: its destructor makes and reads keys then.
struct KeyUserAtExit
{
    ~KeyUserAtExit()
    {
        sKey again("made during static initialisation");
        sKey other("made during the last destructor");
        // The text is compared as well as the identity, since the key must still be readable this
        // late. _Exit ends the process at once with status 3, because exit must not be called
        // again while it is running destructors; the last test expects 0.
        if (again == other || std::strcmp(again, "made during static initialisation") != 0)
            std::_Exit(3);
    }
};
// 101 is the lowest priority open to programs. Lower numbers are built earlier, globals without a
// priority come later, and destruction runs in reverse.
__attribute__((init_priority(101))) KeyUserAtExit key_user_at_exit;

// Made during static initialisation, after key_user_at_exit.
const sKey static_key("made during static initialisation");

} // namespace

TEST(sKeyTest, EqualTextsGiveTheSameKey)
{
    const char* null = nullptr;
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"width", "width", true},
        {"Width", "width", false},
        {"width", "width ", false},
        {"", "", true},
        {"", null, false},
        {null, null, true},
        {"\xC3\xA4", "\xC3\xA4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)"));
        sKey a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(a != b, !c.same);
        // Compares the addresses of the stored strings: equal keys point to one sString, and two
        // null keys both give a null pointer.
        EXPECT_EQ(static_cast<sString*>(a) == static_cast<sString*>(b), c.same);
    }
}

TEST(sKeyTest, EmptyTextIsARealKeyUnlikeTheNullKey)
{
    sKey empty_key("");
    sKey null_key;
    EXPECT_NE(empty_key, null_key);
    ASSERT_NE(static_cast<const char*>(empty_key), nullptr);
    EXPECT_STREQ(static_cast<const char*>(empty_key), "");
    EXPECT_EQ(static_cast<const char*>(null_key), nullptr);
    EXPECT_EQ(static_cast<sString*>(null_key), nullptr);
    // The cast picks the construction from text, as a bare nullptr could also be taken for an
    // sString pointer.
    EXPECT_EQ(sKey(static_cast<const char*>(nullptr)), null_key);
}

TEST(sKeyTest, KeyTextIsTheInternedCopy)
{
    char text[] = "interned text";
    sKey key(text);
    // A key that had merely kept the caller's pointer would now read "Xnterned text".
    text[0] = 'X';
    EXPECT_STREQ(static_cast<const char*>(key), "interned text");
    // With 0 as second argument xlate only looks up, with 1 it also adds a missing text, so this
    // finds the entry made by the key above.
    EXPECT_EQ(sKey::keys().xlate(sString("interned text"), 0), key);

    sKey copy(key);
    sKey assigned;
    assigned = key;
    EXPECT_EQ(copy, key);
    EXPECT_EQ(assigned, key);
    EXPECT_EQ(sKey(static_cast<sString*>(key)), key);
}

TEST(sKeyTest, KeysOrderByIdentity)
{
    sKey a("order a"), b("order b");
    // Which key comes first is left open; the order must only hold in exactly one direction.
    EXPECT_NE(a < b, b < a);
    EXPECT_FALSE(a < a);

    AvlSet<sKey> written;
    EXPECT_TRUE(written.insert(a));
    EXPECT_TRUE(written.insert(b));
    EXPECT_FALSE(written.insert(sKey("order a")));
    EXPECT_EQ(written.size(), 2);
}

TEST(sKeyTest, KeysWriteTheirText)
{
    std::ostringstream out;
    // A null key writes nothing, so the two bars end up side by side.
    out << sKey("written") << '|' << sKey() << '|';
    sKey("again").write(out);
    EXPECT_EQ(out.str(), "written||again");
}

TEST(sKeyTest, TableTranslatesAndRemoves)
{
    sStringTable table;
    EXPECT_EQ(table.xlate(sString("t"), 0), sStringKey());
    sStringKey made = table.xlate(sString("t"), 1);
    ASSERT_NE(static_cast<sString*>(made), nullptr);
    EXPECT_STREQ(static_cast<const char*>(made), "t");
    EXPECT_EQ(table.xlate(sString("t"), 1), made);
    EXPECT_EQ(table.size(), 1);

    // Removing the null key is allowed and leaves the table as it was.
    table.remove(sStringKey());
    EXPECT_EQ(table.size(), 1);
    table.remove(made);
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.xlate(sString("t"), 0), sStringKey());

    table.xlate(sString("u"), 1);
    table.cleanup();
    EXPECT_EQ(table.size(), 0);
}

// The table remembers recent texts: a removed text must not be answered from that memory.
TEST(sKeyTest, RemovedTextIsNotFoundAgainByItsText)
{
    sStringTable table;
    sStringKey made = table.xlate("recent", 1);
    ASSERT_NE(static_cast<sString*>(made), nullptr);
    EXPECT_EQ(table.xlate("recent", 0), made);
    EXPECT_EQ(table.xlate(sString("recent"), 0), made);
    table.remove(made);
    EXPECT_EQ(table.xlate("recent", 0), sStringKey());
    // The new key is checked by its text and not against made, whose string is gone and whose
    // address may have been reused.
    sStringKey again = table.xlate("recent", 1);
    EXPECT_STREQ(static_cast<const char*>(again), "recent");
    table.cleanup();
    EXPECT_EQ(table.xlate("recent", 0), sStringKey());
    EXPECT_EQ(table.xlate(static_cast<const char*>(nullptr), 0), sStringKey());
}

TEST(sKeyTest, StringSetKeepsTheStoredStringInPlace)
{
    StringSet set;
    sString* first = set.xlate(sString("m"), 1);
    // Many more strings give the set cause to rearrange itself; the first must keep its address,
    // because keys are compared by it.
    for (int i = 0; i < 200; ++i)
        set.xlate(sString(std::to_string(i).c_str()), 1);
    EXPECT_EQ(set.xlate(sString("m"), 0), first);
    EXPECT_EQ(set.xlate(sString("absent"), 0), nullptr);
    EXPECT_STREQ(first->get(), "m");
}

TEST(sKeyTest, EveryWayOfEmptyingTheTableAlsoForgetsItsRecentTexts)
{
    // The last two cases call through a base class, so the recent texts must be forgotten even
    // when the caller does not know it holds an sStringTable.
    const struct
    {
        const char* how;
        void (*free_all)(sStringTable& table);
    } cases[] = {
        {"empty", [](sStringTable& t) { t.empty(); }},
        {"cleanup", [](sStringTable& t) { t.cleanup(); }},
        {"the set's remove", [](sStringTable& t) { static_cast<StringSet&>(t).remove("again"); }},
        {"the tree's removeAll", [](sStringTable& t) { static_cast<AvlBase&>(t).removeAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        sStringTable table;
        EXPECT_NE(static_cast<sString*>(table.xlate("again", 1)), nullptr);
        c.free_all(table);
        EXPECT_EQ(table.size(), 0);
        // Made afresh: a key of the table, not of the text freed a moment ago.
        const sStringKey again = table.xlate("again", 1);
        EXPECT_EQ(table.size(), 1);
        // find returns the string the set holds now, so a remembered pointer to the freed one
        // would show up here.
        EXPECT_EQ(static_cast<sString*>(again), table.find(sString("again")));
        EXPECT_STREQ(again, "again");
    }
}

TEST(sKeyTest, KeysMadeOnSeveralThreadsAtOnceAreOneKeyPerText)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread appends only to its own inner vector, so the
    // test itself needs no lock.
    std::vector<std::vector<sKey>> made(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&made, t] {
            // 2000 rounds over 300 texts make each text six or seven times per thread, mixing
            // first insertions with lookups of existing keys.
            for (int i = 0; i < 2000; ++i)
                made[t].push_back(sKey(("threaded key " + std::to_string(i % 300)).c_str()));
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 1; t < 8; ++t)
        EXPECT_EQ(made[t], made[0]);
    EXPECT_STREQ(made[0][299], "threaded key 299");
}

TEST(sKeyTest, KeysStayValidDuringOtherGlobalsDestructors)
{
    // The threadsafe style starts the test program anew for the child, so static initialisation
    // runs there too before exit is called.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // exit runs the global destructors; key_user_at_exit's runs last and checks the keys.
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(static_key, sKey("made during static initialisation"));
}
