/*
 * Covers the helpers for temporary objects: deciding whether a value counts as set, putting a
 * child in front of its siblings, and copying linked values from a source object to a target. The
 * setter is driven by a definition element, whose entries name in link_name the attribute to carry
 * over and are used only if marked as temporary_object. Child order is checked as the joined ids,
 * so "xabc" stands for four children with x in front.
 */
#include <support/CoreObjectTestKit.h>

#include <model/core/CoreObject.h>
#include <model/core/sTempObjectSetter.h>
#include <model/core/sTempObjectVisitor.h>

#include <gtest/gtest.h>

#include <string>

using core_test::set;
using core_test::text;

namespace {

TEST(sTempObjectVisitorTest, IsSetOnlyForNonEmptyValuesOtherThanZero)
{
    const struct
    {
        const char* label;
        sValue value;
        bool want;
    } cases[] = {
        {"absent", sAttributes::nil_value(), false},
        {"empty", sValue(""), false},
        {"text 0", sValue("0"), false},
        {"number 0", sValue(0L), false},
        {"text 00", sValue("00"), true},
        {"text 1", sValue("1"), true},
        {"blank", sValue(" "), true},
        {"word", sValue("no"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Unset means absent, empty or exactly "0". Since "00" and a blank count as set, the test
        // cannot rest on converting the text to a number.
        EXPECT_EQ(sTempObjectVisitor::is_set(c.value), c.want);
    }
}

std::string ids(const sElement& parent)
{
    std::string out;
    for (int i = 0; i < parent.get_n_members(); ++i)
        out += text(parent.get_member(i), keys::id);
    return out;
}

sElement* named(const char* id)
{
    auto* e = new sElement();
    set(e, keys::id, id);
    return e;
}

TEST(sTempObjectVisitorTest, InsertFirstPutsTheChildBeforeTheOthersInTheirOrder)
{
    const struct
    {
        const char* before;
        const char* want;
    } cases[] = {{"abc", "xabc"}, {"", "x"}, {"a", "xa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        sElement parent;
        // Each letter becomes the id of one child; for "" the loop adds nothing and x ends up as
        // the only child.
        for (const char* p = c.before; *p; ++p)
            ASSERT_EQ(parent.insert(named(std::string(1, *p).c_str())), 0);
        EXPECT_TRUE(sTempObjectVisitor::insert_first(&parent, named("x")));
        EXPECT_EQ(ids(parent), c.want);
    }
}

TEST(sTempObjectVisitorTest, InsertFirstMovesAChildAlreadyThereToTheFront)
{
    sElement parent;
    sElement* b = named("b");
    for (sElement* e : {named("a"), b, named("c")})
        ASSERT_EQ(parent.insert(e), 0);
    // The child already has this parent, so it is moved and not added twice: "abc" becomes "bac",
    // with a and c still in their order.
    EXPECT_TRUE(sTempObjectVisitor::insert_first(&parent, b));
    EXPECT_EQ(ids(parent), "bac");
}

// Refuses every new child but lets its own go and come back.
class RefusingParent : public sElement
{
public:
    int signal_element_change(const sElement* child, sChangeCode::mode mode) override
    {
        // An answer other than 0 refuses the change. The refused child is known by its id "x", so
        // a and b may be taken out and put back while room is made in front.
        if (mode == sChangeCode::mode::add && child->get_value(keys::id) == sValue("x"))
            return 1;
        return sElement::signal_element_change(child, mode);
    }
};

TEST(sTempObjectVisitorTest, RefusedChildStaysTheCallersAndTheOthersKeepTheirPlaces)
{
    RefusingParent parent;
    for (const char* id : {"a", "b"})
        ASSERT_EQ(parent.insert(named(id)), 0);
    sElement* x = named("x");
    EXPECT_FALSE(sTempObjectVisitor::insert_first(&parent, x));
    EXPECT_EQ(ids(parent), "ab");
    EXPECT_EQ(x->get_parent(), nullptr);
    // The refused child has no parent that would free it, so the test has to.
    delete x;
}

// A temporary object's definition links "url" and "process.help" from the object it stands for.
TEST(sTempObjectSetterTest, LinkedValuesFollowTheSourceAndUnsetSourcesClearThem)
{
    sElement meta;
    for (const char* link : {"url", "process.help"}) {
        auto* entry = new sElement();
        set(entry, keys::temporary_object, "1");
        set(entry, keys::link_name, link);
        ASSERT_EQ(meta.insert(entry), 0);
    }
    // This entry links "id" but lacks the temporary mark, so the target must keep its "T" although
    // the source holds "S".
    auto* not_temporary = new sElement();
    set(not_temporary, keys::link_name, "id");
    ASSERT_EQ(meta.insert(not_temporary), 0);

    const struct
    {
        const char* label;
        const char* source;
        const char* target;
        const char* want;
    } cases[] = {
        {"set source over set target", "new", "old", "new"},
        {"set source over absent target", "new", nullptr, "new"},
        {"unset source clears a set target", "0", "old", "0"},
        {"absent source clears a set target", nullptr, "old", ""},
        {"unset on both sides keeps the target", "0", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sElement source;
        CoreObject target;
        // Null in the table leaves the attribute absent, which is a different start from "0" or
        // "".
        if (c.source)
            set(&source, keys::url, c.source);
        if (c.target)
            set(&target, keys::url, c.target);
        set(&source, keys::id, "S");
        set(&target, keys::id, "T");
        sTempObjectSetter setter(&source, &target);
        // The loop goes over the definition's entries, not the source's attributes; that is how an
        // absent source can still clear a target. An unset source replaces only a set target: "0"
        // over "old" gives "0", while "0" over "" leaves "".
        meta.loop(setter);
        EXPECT_EQ(text(&target, keys::url), c.want);
        EXPECT_EQ(text(&target, keys::id), "T"); // not linked by a temporary entry
    }
}

} // namespace
