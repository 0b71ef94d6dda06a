/*
 * Checks how the factories tell attribute names from element names and how they make elements,
 * alone, after a default element or as copies. MadeFactory overrides the one allocation hook,
 * do_create_element, so a cast to Made shows whether an element was made through the factory. With
 * a default, create_element links the new element to it as post-fallback and can mirror its
 * children, each mirror linked to its own original. The last test makes a target refuse children
 * and uses the element count to show that nothing is leaked.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds nothing to sElement; its type alone is what the tests look for with dynamic_cast.
class Made : public sElement
{
public:
    using sElement::sElement;
};

// A factory of its own element class, as the program's factories are.
class MadeFactory : public sElementFactory
{
public:
    // The type is not handed to the new element, so the type the tests read afterwards must have
    // been set by the caller of this hook.
    sElement* do_create_element(const sType& type) override { return new Made(); }
};

} // namespace

TEST(sElementFactoryTest, AtrAndAliasAreAttributesEveryOtherNameAnElement)
{
    // Names match whole and without regard to letter case. "alias" is the special row:
    // sElementFactory counts it as an attribute name, sFactory does not, and create_attribute
    // still gives null for it.
    const struct
    {
        const char* name;
        bool plain_attribute;   // sFactory
        bool element_attribute; // sElementFactory
        bool creates_attribute;
    } cases[] = {
        {"atr", true, true, true},           {"ATR", true, true, true},
        {"Atr", true, true, true},           {"alias", false, true, false},
        {"ALIAS", false, true, false},       {"aliAs", false, true, false},
        {"", false, false, false},           {"at", false, false, false},
        {"atrx", false, false, false},       {"element", false, false, false},
        {"\xc3\xa4tr", false, false, false},
    };
    sFactory plain;
    sElementFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.is_attribute(c.name), c.plain_attribute);
        EXPECT_EQ(plain.is_element(c.name), !c.plain_attribute);
        EXPECT_EQ(factory.is_attribute(c.name), c.element_attribute);
        EXPECT_EQ(factory.is_element(c.name), !c.element_attribute);
        std::unique_ptr<sAttribute> attribute(factory.create_attribute(c.name));
        EXPECT_EQ(attribute != nullptr, c.creates_attribute);
    }
}

TEST(sElementFactoryTest, CreateElementMakesAnElementOfTheType)
{
    const sType t("sElementFactoryTest.made");
    sFactory plain;
    std::unique_ptr<sElement> e(plain.create_element(t));
    EXPECT_EQ(e->get_type(), t);

    MadeFactory factory;
    std::unique_ptr<sElement> made(factory.create_element(t));
    EXPECT_NE(dynamic_cast<Made*>(made.get()), nullptr);
    EXPECT_EQ(made->get_type(), t) << "the factory sets the type on what it allocated";
}

TEST(sElementFactoryTest, CreateFromADefaultMirrorsItsStructureOnRequest)
{
    const sType top("sElementFactoryTest.top"), first("sElementFactoryTest.first"),
        second("sElementFactoryTest.second"), inner("sElementFactoryTest.inner");
    // def{d1{d11}, d2}
    sElement def(top);
    auto* d1 = new sElement(first);
    auto* d11 = new sElement(inner);
    auto* d2 = new sElement(second);
    ASSERT_EQ(def.insert(d1), 0);
    ASSERT_EQ(d1->insert(d11), 0);
    ASSERT_EQ(def.insert(d2), 0);
    ASSERT_EQ(d11->set_value(sKey("colour"), sValue("red")), 0);

    MadeFactory factory;
    // The last argument asks for the mirrored structure. For def{d1{d11}, d2} it gives e{m1{m11},
    // m2}, where each mirror has the type of its original and falls back to it.
    std::unique_ptr<sElement> e(factory.create_element(top, &def, 1));
    EXPECT_EQ(e->get_post_fallback(), &def);
    EXPECT_EQ(e->get_type(), top);
    ASSERT_EQ(e->get_n_members(), 2);
    sElement* m1 = e->get_member(0);
    sElement* m2 = e->get_member(1);
    EXPECT_EQ(m1->get_post_fallback(), d1);
    EXPECT_EQ(m1->get_type(), first);
    EXPECT_EQ(m2->get_post_fallback(), d2);
    EXPECT_EQ(m2->get_n_members(), 0);
    ASSERT_EQ(m1->get_n_members(), 1);
    sElement* m11 = m1->get_member(0);
    EXPECT_EQ(m11->get_post_fallback(), d11);
    EXPECT_NE(dynamic_cast<Made*>(m11), nullptr) << "mirrors are made by the factory";
    // Nothing is copied: the mirrors inherit through their fallbacks.
    for (const sElement* m : {e.get(), m1, m2, m11})
        EXPECT_EQ(m->get_n_attrs(), 0);
    // m11 has no attribute of its own, so "red" can only come from d11 through the post-fallback.
    EXPECT_STREQ(m11->get_value(sKey("colour")).get_string(), "red");
    EXPECT_EQ(def.get_n_members(), 2) << "the default keeps its children";

    std::unique_ptr<sElement> bare(factory.create_element(top, &def, 0));
    EXPECT_EQ(bare->get_post_fallback(), &def);
    EXPECT_EQ(bare->get_n_members(), 0);

    // With a last argument of 0, do_copy_structure stops after one level: both children of def get
    // a mirror, but the mirror of d1 stays without the child that d1 has.
    sElement one_level(top);
    factory.do_copy_structure(&one_level, &def, 0);
    ASSERT_EQ(one_level.get_n_members(), 2);
    EXPECT_EQ(one_level.get_member(0)->get_n_members(), 0);
}

TEST(sElementFactoryTest, CopyWithAFactoryMakesTheChildrenThroughIt)
{
    sElement original;
    auto* child = new sElement(sType("sElementFactoryTest.child"));
    ASSERT_EQ(original.insert(child), 0);
    ASSERT_EQ(child->insert(new sElement), 0);

    MadeFactory factory;
    sElement target;
    // The factory makes the copies of the child and the grandchild, while target itself stays the
    // plain sElement it was.
    EXPECT_EQ(target.copy(original, &factory), 0);
    ASSERT_EQ(target.get_n_members(), 1);
    sElement* copied = target.get_member(0);
    EXPECT_NE(dynamic_cast<Made*>(copied), nullptr);
    EXPECT_EQ(copied->get_type(), child->get_type());
    ASSERT_EQ(copied->get_n_members(), 1);
    EXPECT_NE(dynamic_cast<Made*>(copied->get_member(0)), nullptr);
    EXPECT_EQ(original.get_n_members(), 1) << "no copy is left behind under the original";
}

TEST(sElementFactoryTest, AMirrorTheTargetRefusesIsDeleted)
{
    class Closed : public sElement
    {
    public:
        // Refuses each change by a non-zero answer, so neither a mirror nor a copy can enter the
        // target.
        int signal_element_change(const sElement*, sChangeCode::mode) override { return 1; }
    };
    sElement def;
    ASSERT_EQ(def.insert(new sElement), 0);
    // Taken while def and its child live and compared once target is gone, so a refused element
    // that was not deleted would leave the count too high.
    const long before = sElement::get_count();
    {
        Closed target;
        sElementFactory factory;
        factory.do_copy_structure(&target, &def, 1);
        EXPECT_EQ(target.get_n_members(), 0);
        // A copy refused by the target neither stays under the original nor lives on.
        EXPECT_EQ(target.copy(def, nullptr), 0);
        // The copy reports 0 although its one child was refused, so the code alone does not tell
        // that the children arrived.
        EXPECT_EQ(target.get_n_members(), 0);
        EXPECT_EQ(def.get_n_members(), 1);
    }
    EXPECT_EQ(sElement::get_count(), before);
}
