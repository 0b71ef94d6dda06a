// Which class the diagram factory makes for an element type, following the metamodel's bases.
#include <support/DiagramTestKit.h>

#include <model/process/lxObjectFactory.h>
#include <model/process/lxProperty.h>

#include <memory>
#include <typeinfo>

namespace {

// Each row names a type and the exact class expected for it. The types made up here have no class
// of their own, so their result can come only from the base they are given.
TEST(lxObjectFactoryTest, ChoosesTheClassByTheTypesBases)
{
    diagram_test::Metamodel metamodel;
    ASSERT_EQ(metamodel.result, 0);
    // This one is given no base, so the factory falls back on a plain sElement instead of
    // returning null.
    sType unrelated("unrelated_diagram_thing");
    sType other_symbol("some_other_symbol");
    ASSERT_EQ(other_symbol.set_base(sType("lx_symbol")), 0);
    sType other_object("some_other_object");
    ASSERT_EQ(other_object.set_base(sType("lx_object")), 0);
    sType other_property("some_other_property");
    ASSERT_EQ(other_property.set_base(sType("lx_property")), 0);

    const struct
    {
        sType type;
        // A type_info cannot be copied, but the object typeid refers to lasts for the whole
        // program, so the table can hold a reference.
        const std::type_info& want;
    } cases[] = {
        {sType("help_text"), typeid(lxHelpText)},
        {sType("lx_text"), typeid(lxHelpText)},
        {sType("lx_url"), typeid(lxURL)},
        {sType("lx_multimedia"), typeid(lxMultimedia)},
        {sType("lx_tevobool"), typeid(lxTevoBool)},
        {sType("lx_support_app"), typeid(lxSupportApp)},
        {sType("lx_sub_sessions"), typeid(lxSub_Apps)},
        {other_property, typeid(lxProperty)},
        {sType("activity"), typeid(lxActivity)},
        {sType("business_process_diagram"), typeid(lxDiagram)},
        {sType("OPVHeaderSymbol"), typeid(lxHeader)},
        {sType("control"), typeid(lxSymbol)},
        {sType("transition"), typeid(lxSymbol)},
        {other_symbol, typeid(lxSymbol)},
        {sType("lx_model"), typeid(lxObject)},
        {other_object, typeid(lxObject)},
        {unrelated, typeid(sElement)},
    };
    lxObjectFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<const char*>(c.type));
        std::unique_ptr<sElement> made(factory.create_element(c.type));
        ASSERT_NE(made, nullptr);
        // typeid compares the exact dynamic class. A dynamic_cast would also accept a class
        // derived from the expected one.
        EXPECT_EQ(typeid(*made), c.want);
        // The element keeps the type asked for: "some_other_symbol" gives an lxSymbol whose type
        // is still "some_other_symbol".
        EXPECT_EQ(made->get_type(), c.type);
    }
}

} // namespace
