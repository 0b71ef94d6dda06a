// The painter factory and builder: which class each painter type makes, and how the painter tree
// follows the model tree, skipping objects without a painter or without content.
#include <diagrams/ControlPainter.h>
#include <diagrams/ProcessPainterFactory.h>
#include <diagrams/TextPainter.h>
#include <diagrams/sActivityPainter.h>
#include <diagrams/sAnnotationPainter.h>
#include <diagrams/sBitmapPainter.h>
#include <diagrams/sDiagramPainter.h>
#include <diagrams/sHeaderItemPainter.h>
#include <diagrams/sHeaderPainter.h>
#include <diagrams/sPainterBuilder.h>
#include <diagrams/sRelationPainter.h>
#include <diagrams/sStatePainter.h>

#include <model/process/lxProperty.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Works on raw pointers because the elements live in a tree. The result of set_value is dropped,
// so a refused value would only show in the painters built from it.
void set(sElement* e, const char* key, const char* value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value)));
}

// Adds a new element below `parent` and returns it for further attributes; the tests never delete
// it themselves. A null `painter` leaves the attribute out, whereas "" stores an empty one, and
// the builder must make no painter in either case.
sElement* child(sElement* parent, const char* type, const char* painter)
{
    auto* e = new sElement(sType(type));
    if (painter)
        set(e, "painter", painter);
    // insert() gives 0 on success. EXPECT is used because gtest's ASSERT macros work only in
    // functions that return void.
    EXPECT_EQ(parent->insert(e), 0);
    return e;
}

// Walks the model with the builder as visitor, which hangs what the factory makes below
// `painters`. Factory and builder end here, but the painters keep pointers to their model
// elements, so each test declares the model before the painter root and thereby destroys it after.
void build(sElement& model, sElement& painters)
{
    ProcessPainterFactory factory;
    sPainterBuilder builder(&painters, &factory);
    model.recurse(builder);
}

} // namespace

TEST(ProcessPainterFactoryTest, EachPainterTypeMakesItsClass)
{
    // A type the factory does not know by name, but whose base it does know.
    sType symbol_kind("symbol_painter_test_kind");
    ASSERT_EQ(symbol_kind.set_base(sType("symbol_painter")), 0);
    // A type derived from both the text and the bitmap painter: the earlier entry wins.
    sType both("text_and_bitmap_test_kind");
    // The chain is text_and_bitmap_test_kind, then text_painter, then bitmap_painter, so both
    // later types fit two entries of the factory. Both must come out as TextPainter.
    ASSERT_EQ(both.set_base(sType("text_painter")), 0);
    ASSERT_EQ(sType("text_painter").set_base(sType("bitmap_painter")), 0);
    const struct
    {
        sType type;
        // A reference, because std::type_info cannot be copied; the objects typeid refers to live
        // until the program ends.
        const std::type_info& made;
    } cases[] = {
        {sType("activity_painter"), typeid(sActivityPainter)},
        {sType("state_painter"), typeid(sStatePainter)},
        {sType("relation_painter"), typeid(sRelationPainter)},
        {sType("control_painter"), typeid(ControlPainter)},
        {sType("header_painter"), typeid(sHeaderPainter)},
        {sType("headeritem_painter"), typeid(sHeaderItemPainter)},
        {sType("text_painter"), typeid(TextPainter)},
        {sType("bitmap_painter"), typeid(sBitmapPainter)},
        {sType("annotation_painter"), typeid(sAnnotationPainter)},
        {sType("diagram_painter"), typeid(sDiagramPainter)},
        {sType("symbol_painter"), typeid(sSymbolPainter)},
        {symbol_kind, typeid(sSymbolPainter)},
        {both, typeid(TextPainter)},
        {sType("no_such_painter"), typeid(sElement)},
    };
    ProcessPainterFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<const char*>(c.type));
        // The factory returns a new element that the caller has to delete.
        std::unique_ptr<sElement> made(factory.create_element(c.type));
        ASSERT_NE(made, nullptr);
        // typeid compares the exact class. A dynamic_cast would also accept a subclass, such as an
        // sActivityPainter where an sSymbolPainter is wanted.
        EXPECT_EQ(typeid(*made), c.made);
        // The element keeps the type it was asked for, not the base that selected its class:
        // symbol_kind makes an sSymbolPainter whose type is still symbol_painter_test_kind. An
        // unknown type gives a plain sElement with that type, not null.
        EXPECT_EQ(made->get_type(), c.type);
    }
}

TEST(sPainterBuilderTest, PainterTreeFollowsTheModelSkippingObjectsWithoutAPainter)
{
    sElement model{sType("lx_model")};
    sElement* diagram = child(&model, "business_process_diagram", "diagram_painter");
    set(diagram, "position.x", "100");
    set(diagram, "position.y", "50");
    sElement* group = child(diagram, "group", nullptr); // no painter
    sElement* label = child(group, "caption_label", "text_painter");
    set(label, "position.x", "5");
    set(label, "position.y", "7");
    sElement* odd = child(diagram, "odd", "unknown_painter");
    sElement* below_odd = child(odd, "caption_label", "symbol_painter");
    set(below_odd, "position.type", "BySide");
    set(below_odd, "position.side", "top");
    sElement* absolute = child(odd, "caption_label", "symbol_painter");
    set(absolute, "position.x", "5");
    set(absolute, "position.y", "7");
    sElement* empty_painter = child(diagram, "caption_label", "");

    sElement painters;
    build(model, painters);
    // The model root has no painter attribute, so the diagram's painter becomes the top of the
    // tree.
    ASSERT_EQ(painters.get_n_members(), 1);
    auto* diagram_painter = dynamic_cast<sDiagramPainter*>(painters.get_member(0));
    ASSERT_NE(diagram_painter, nullptr);
    EXPECT_EQ(diagram_painter->get_model(), diagram);
    EXPECT_EQ(diagram_painter->get_type(), sType("diagram_painter"));
    // The label below the group without a painter hangs below the diagram, placed relative to it.
    ASSERT_EQ(diagram_painter->get_n_members(), 2) << "label and the unknown element";
    auto* label_painter = dynamic_cast<TextPainter*>(diagram_painter->get_member(0));
    ASSERT_NE(label_painter, nullptr);
    EXPECT_EQ(label_painter->get_model(), label);
    // The unknown type is a plain element that draws nothing; below it positions are absolute.
    sElement* plain = diagram_painter->get_member(1);
    EXPECT_EQ(typeid(*plain), typeid(sElement));
    ASSERT_EQ(plain->get_n_members(), 2);
    auto* by_side = dynamic_cast<sSymbolPainter*>(plain->get_member(0));
    auto* placed = dynamic_cast<sSymbolPainter*>(plain->get_member(1));
    ASSERT_TRUE(by_side && placed);
    // Below the plain element the BySide label ends at (0, 0) and its sibling at its own (5, 7).
    // Neither has the diagram's (100, 50) added.
    EXPECT_EQ(QPoint(by_side->get_x(), by_side->get_y()), QPoint(0, 0));
    EXPECT_EQ(QPoint(placed->get_x(), placed->get_y()), QPoint(5, 7));
    // Only silences the warning about an unused variable. The element does its work through the
    // count of two above, which a painter made for an empty name would raise to three.
    static_cast<void>(empty_painter);
}

// The property names a valid painter, so only its lack of content can be the reason for skipping
// it. Its child then moves up to the nearest painter above, that of the activity.
TEST(sPainterBuilderTest, PropertyWithoutContentGetsNoPainterButItsChildrenDo)
{
    sElement model{sType("lx_model")};
    sElement* activity = child(&model, "activity", "activity_painter");
    auto* property = new lxProperty();
    property->set_type(sType("lx_property"));
    set(property, "painter", "bitmap_painter");
    ASSERT_EQ(activity->insert(property), 0);
    // A precondition of the test: with content the property would be expected to have a painter of
    // its own.
    ASSERT_FALSE(property->has_content());
    sElement* inside = child(property, "caption_label", "text_painter");

    sElement painters;
    build(model, painters);
    ASSERT_EQ(painters.get_n_members(), 1);
    sElement* activity_painter = painters.get_member(0);
    ASSERT_EQ(activity_painter->get_n_members(), 1);
    auto* text = dynamic_cast<TextPainter*>(activity_painter->get_member(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get_model(), inside);
}

// Initialising a painter can add elements to the model while the builder is still walking it. The
// walk has to reach these new children too, or the trigger label and the trigger bitmap would
// never be drawn.
TEST(sPainterBuilderTest, ElementsAddedDuringInitGetPaintersBelowTheirOwner)
{
    sElement model{sType("lx_model")};
    sElement* trigger = child(&model, "activity", "activity_painter");
    set(trigger, "category.description", "Trigger");
    set(trigger, "size.width", "80");
    sElement* state = child(&model, "state", "state_painter");
    set(state, "receiving.external.trigger.state", "1");

    sElement painters;
    build(model, painters);
    // The added elements must not appear here beside their owners, so the root still has two
    // members, in the order of the model.
    ASSERT_EQ(painters.get_n_members(), 2);
    sElement* activity_painter = painters.get_member(0);
    ASSERT_EQ(activity_painter->get_n_members(), 1);
    auto* label = dynamic_cast<TextPainter*>(activity_painter->get_member(0));
    ASSERT_NE(label, nullptr);
    // The text reaches the label through its link to the activity's trigger_text, so the link
    // already works when the label's painter is built.
    EXPECT_EQ(label->get_text(), "Trigger");
    sElement* state_painter = painters.get_member(1);
    ASSERT_EQ(state_painter->get_n_members(), 1);
    EXPECT_NE(dynamic_cast<sBitmapPainter*>(state_painter->get_member(0)), nullptr);
}
