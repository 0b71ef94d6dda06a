/*
 * Checks that visiting a source tree builds a second tree under a given root, and that the copiers
 * carry attributes across. What a builder's create returns decides the result: an element is hung
 * into the new tree, while null leaves that source element out and moves its children up. The tree
 * tests share one source of six elements and compare results as text made by shape. The remaining
 * tests copy a single element, or only the attributes of one element onto another.
 */
#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/sAttributeCopier.h>
#include <model/core/sBuilder.h>
#include <model/core/sElementCopier.h>

#include <kesto/sElementFactory.h>

#include <gtest/gtest.h>

#include <string>

using core_test::set;
using core_test::text;

namespace {

// The parent takes the new element over on insert, which answers 0 for success, so nothing here
// deletes it. The pointer is returned to let callers build further below it.
sElement* add(sElement* parent, const char* type, const char* id)
{
    auto* e = new sElement(sType(type));
    set(e, keys::id, id);
    EXPECT_EQ(parent->insert(e), 0);
    return e;
}

// The tree as "type:id(children)", depth first.
std::string shape(const sElement* e)
{
    std::string out =
        std::string(static_cast<const char*>(e->get_type())) + ":" + text(e, keys::id);
    // An element without members ends here without brackets, so E alone gives "bt_e:E" and its
    // parent gives "bt_d:D(bt_e:E)".
    if (e->get_n_members() == 0)
        return out;
    out += "(";
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int i = 0; i < e->get_n_members(); ++i)
        out += (i ? " " : "") + shape(e->get_member(i));
#pragma GCC diagnostic pop
    return out + ")";
}

// Makes nothing for the elements whose id is listed, a copy of the type and id otherwise.
class SkippingBuilder : public sBuilder
{
public:
    SkippingBuilder(sElement* root, std::string skip) : sBuilder(root), skip(std::move(skip)) {}

    sElement* create(sElement* source) override
    {
        const std::string id = text(source, keys::id);
        // The brackets make the id match as a whole: "[B][D]" skips B and D, but an entry "[AB]"
        // would not skip A.
        if (skip.find("[" + id + "]") != std::string::npos)
            return nullptr;
        auto* made = new sElement(source->get_type());
        set(made, keys::id, id.c_str());
        // The element goes back without a parent; placing it in the new tree is left to the base
        // class.
        return made;
    }

    std::string skip;
};

// Source: a:A( b:B( c:C d:D( e:E ) ) f:F )
class BuilderSource : public ::testing::Test
{
protected:
    sElement a{sType("bt_a")};
    // Both pointers lead into the tree below a, which owns the elements.
    sElement* b;
    sElement* d;
    BuilderSource()
    {
        set(&a, keys::id, "A");
        b = add(&a, "bt_b", "B");
        add(b, "bt_c", "C");
        d = add(b, "bt_d", "D");
        add(d, "bt_e", "E");
        add(&a, "bt_f", "F");
    }
};

TEST_F(BuilderSource, ElementsWithoutAMadeParentHangUnderTheNearestMadeAncestor)
{
    const struct
    {
        const char* skip;
        const char* want;
    } cases[] = {
        {"", "root:(bt_a:A(bt_b:B(bt_c:C bt_d:D(bt_e:E)) bt_f:F))"},
        {"[B]", "root:(bt_a:A(bt_c:C bt_d:D(bt_e:E) bt_f:F))"},
        {"[B][D]", "root:(bt_a:A(bt_c:C bt_e:E bt_f:F))"},
        {"[A]", "root:(bt_b:B(bt_c:C bt_d:D(bt_e:E)) bt_f:F)"},
        {"[A][B][D]", "root:(bt_c:C bt_e:E bt_f:F)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skip);
        sElement root(sType("root"));
        SkippingBuilder builder(&root, c.skip);
        // With "[B][D]", C finds no copy of B and goes under A; E finds neither D nor B and goes
        // under A as well. The order of the visit is kept, so the children of A read C, E, F.
        a.apply_and_recurse(builder);
        EXPECT_EQ(shape(&root), c.want);
    }
}

TEST_F(BuilderSource, BuilderMapsEachSourceToWhatItMade)
{
    sElement root(sType("root"));
    SkippingBuilder builder(&root, "[D]");
    a.apply_and_recurse(builder);
    ASSERT_NE(builder.get_built(b), nullptr);
    EXPECT_EQ(builder.get_built(b)->get_parent(), builder.get_built(&a));
    EXPECT_EQ(builder.get_built(d), nullptr);
    // D was skipped, so the parent found for its child E is the copy of B, the next source
    // ancestor that has one.
    EXPECT_EQ(builder.find_built_parent(d->get_member(0)), builder.get_built(b));
}

TEST_F(BuilderSource, CopierCopiesTheSubtreeWithItsAttributesUnderRoot)
{
    set(d, keys::description, "dee");
    set(d, keys::label, "");
    sElement root(sType("root"));
    sElementFactory plain;
    sElementCopier copier(&root, &plain);
    // The visit starts at B, so A and F are not copied and the copy of B hangs directly under
    // root.
    b->apply_and_recurse(copier);

    EXPECT_EQ(shape(&root), "root:(bt_b:B(bt_c:C bt_d:D(bt_e:E)))");
    const sElement* copy = root.get_member(0)->get_member(1);
    EXPECT_NE(copy, d);
    // The three are id, description and label; the empty label counts, because an empty value is
    // copied as a present one.
    EXPECT_EQ(copy->get_n_attrs(), 3);
    EXPECT_EQ(text(copy, keys::description), "dee");
    EXPECT_TRUE(copy->has_value(keys::label, 0));
    EXPECT_EQ(d->get_parent(), b); // the source stays where it was
}

TEST(sElementCopierTest, SingleElementGivesOneChildOfRootWithTypeAndAttributes)
{
    sElement source(sType("bt_single"));
    set(&source, keys::id, "S");
    set(&source, keys::width, sValue(120L));
    sElement root;
    sElementFactory plain;
    sElementCopier copier(&root, &plain);
    source.apply(copier);
    ASSERT_EQ(root.get_n_members(), 1);
    const sElement* copy = root.get_member(0);
    EXPECT_TRUE(copy->get_type() == source.get_type());
    EXPECT_EQ(copy->get_n_members(), 0);
    EXPECT_EQ(text(copy, keys::id), "S");
    EXPECT_EQ(long(copy->get_value(keys::width)), 120);
}

TEST(sAttributeCopierTest, CopiesWhatTheSourceShowsOverTheTargetsValues)
{
    sElement source, target;
    set(&source, keys::id, "new");
    set(&source, keys::width, sValue(5L));
    set(&target, keys::id, "old");
    set(&target, keys::label, "kept");
    sAttributeCopier copier(&target);
    // The loop runs over the source's attributes, so the label, which only the target has, is not
    // touched.
    source.loop(copier);
    EXPECT_EQ(text(&target, keys::id), "new");
    EXPECT_EQ(long(target.get_value(keys::width)), 5);
    EXPECT_EQ(text(&target, keys::label), "kept");
}

} // namespace
