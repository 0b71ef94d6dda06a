/*
 * Checks that equal type names share one record, that a type takes a base only once and without
 * loops, and that the type test climbs these bases. sType is the handle most tests use; it leads
 * to an sTypeInfo record, and an sTypeTable finds or makes records by name. Two globals, built in
 * a fixed order, check that types still work while the program's global destructors run.
 */
#include <kesto/sType.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The registry is process-wide, so each test uses names of its own.

namespace {

// Built before every other global of the tests and so destroyed after all of them, also after a
// registry that the first type made: its destructor makes and reads types then.
struct TypeUserAtExit
{
    // Runs during exit, after the test's own checks are over, so a wrong answer is reported by
    // ending the process with status 3. The death test below expects 0 and fails on it.
    ~TypeUserAtExit()
    {
        sType again("type test static");
        if (!again.is_of_type(sType("type test static base")) ||
            std::strcmp(again, "type test static") != 0)
            std::_Exit(3);
    }
};
// Lower priorities are built first, and 101 is the lowest not reserved for the implementation.
// Destruction runs in reverse, which puts this object last.
__attribute__((init_priority(101))) TypeUserAtExit type_user_at_exit;

// Made during static initialisation, after type_user_at_exit.
struct StaticTypes
{
    // Members are built before the constructor's body runs, so both types exist when they are
    // linked.
    StaticTypes() { derived.set_base(base); }
    sType derived{"type test static"};
    sType base{"type test static base"};
} static_types;

} // namespace

TEST(sTypeTest, SameNameGivesTheSameRecord)
{
    sType a("type test same");
    sType b("type test same");
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<const sTypeInfo*>(a), static_cast<const sTypeInfo*>(b));
    EXPECT_STREQ(static_cast<const char*>(a), "type test same");
    EXPECT_NE(a, sType("type test other"));
    EXPECT_NE(a, sType("Type Test Same"));
    // With 0 as the second argument xlate only looks up, and it finds the very record the handles
    // point to.
    EXPECT_EQ(sType::types().xlate(sString("type test same"), 0), static_cast<const sTypeInfo*>(a));
}

TEST(sTypeTest, NullTypeHasTheEmptyName)
{
    sType null_type;
    EXPECT_TRUE(!null_type);
    EXPECT_FALSE(!sType("type test named"));
    EXPECT_STREQ(static_cast<const char*>(null_type), "");
    EXPECT_EQ(sType(static_cast<const char*>(nullptr)), null_type);
    EXPECT_EQ(static_cast<const sTypeInfo*>(null_type), nullptr);
    EXPECT_TRUE(!null_type.get_base());
}

TEST(sTypeTest, TypeTestFollowsTheBases)
{
    sType a("type test A"), b("type test B"), c("type test C"), d("type test D"), null_type;
    ASSERT_EQ(a.set_base(b), 0);
    ASSERT_EQ(d.set_base(a), 0);
    // The links form the chain D, A, B. D of B is true after two steps up, while B of D is false
    // because the test doesn't go down. A null type on the right matches in each row, even from
    // null itself.
    const struct
    {
        const char* name;
        sType type;
        sType other;
        bool want;
    } cases[] = {
        {"A of B", a, b, true},
        {"A of A", a, a, true},
        {"B of A", b, a, false},
        {"D of B through A", d, b, true},
        {"B of D", b, d, false},
        {"A of unrelated C", a, c, false},
        {"A of null", a, null_type, true},
        {"B of null", b, null_type, true},
        {"null of null", null_type, null_type, true},
        {"null of A", null_type, a, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type.is_of_type(c.other), c.want);
    }
    EXPECT_EQ(a.get_base(), b);
    EXPECT_TRUE(!b.get_base());
}

TEST(sTypeTest, BaseOnceSetIsKept)
{
    sType a("type test keep A"), b("type test keep B"), c("type test keep C");
    EXPECT_EQ(a.set_base(b), 0);
    // Setting the base already held succeeds again, so the call can be repeated. Another base, or
    // the null type, is refused with 1 and the old link stays.
    EXPECT_EQ(a.set_base(b), 0);
    EXPECT_EQ(a.set_base(c), 1);
    EXPECT_EQ(a.get_base(), b);
    EXPECT_EQ(a.set_base(sType()), 1);
    EXPECT_EQ(a.get_base(), b);
    EXPECT_EQ(sType().set_base(b), 1);
}

TEST(sTypeTest, BaseThatWouldCloseALoopIsRefused)
{
    sType a("type test loop A"), b("type test loop B"), c("type test loop C");
    ASSERT_EQ(a.set_base(b), 0);
    ASSERT_EQ(b.set_base(c), 0);
    // A leads to B and B to C, so C on A would make the climb A, B, C, A run without end.
    EXPECT_EQ(c.set_base(a), 1);
    EXPECT_TRUE(!c.get_base());
    sType self("type test loop self");
    EXPECT_EQ(self.set_base(self), 1);
    // The type test ends for a type outside the chain.
    EXPECT_FALSE(a.is_of_type(sType("type test loop outside")));
}

TEST(sTypeTest, TypeTableRegistersOnRequestOnly)
{
    // A table of its own keeps the size check below free of names that other tests register.
    sTypeTable table;
    EXPECT_EQ(table.xlate(sString("t"), 0), nullptr);
    sTypeInfo* made = table.xlate(sString("t"), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(static_cast<const char*>(*made), "t");
    EXPECT_EQ(made->get_base(), nullptr);
    EXPECT_EQ(table.xlate(sString("t"), 1), made);
    EXPECT_EQ(table.size(), 1);

    sTypeInfo record(sString("record"));
    EXPECT_TRUE(record.is_of_type(nullptr));
    EXPECT_TRUE(record.is_of_type(&record));
    EXPECT_FALSE(record.is_of_type(made));
    EXPECT_EQ(record.set_base(made), 0);
    // A copied record carries the base link as well as the name.
    sTypeInfo copy(record);
    EXPECT_EQ(copy.get_base(), made);
    EXPECT_STREQ(static_cast<const char*>(copy), "record");
}

TEST(sTypeTest, TypesStayValidDuringOtherGlobalsDestructors)
{
    // This style starts the test program afresh for the child, so static initialisation and exit
    // both happen in a new process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // exit runs the global destructors; type_user_at_exit's runs last and checks the types.
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(static_types.derived.get_base(), static_types.base);
}
