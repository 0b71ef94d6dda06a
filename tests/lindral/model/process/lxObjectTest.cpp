// The diagram objects: the attributes they derive for the painters, the members they create,
// their link to a core object and what the view's actions on them do.
#include <support/DiagramTestKit.h>

#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>
#include <model/core/lxEventFactory.h>
#include <model/process/lxObjectFactory.h>
#include <model/process/lxProperty.h>

#include <memory>
#include <string>
#include <vector>

using core_test::set;
using core_test::text;

namespace {

// Records the events published at one publisher with what they fall back on.
class Heard : public sSubscriber
{
public:
    // The empty type subscribes to events of differing types, so one Heard sees both
    // "selected_activity" and "create_shortcut_event" from the same publisher.
    explicit Heard(sPublisher* at) { subscribe(sType(), at); }

    void process(sEvent& event) override
    {
        types.emplace_back(static_cast<const char*>(event.getType()));
        definitions.push_back(event.get_post_fallback());
        stamps.emplace_back(event.get_value(keys::stamp).get_string());
        // The tests look at events after publishing has returned, so attributes and members are
        // kept in a copy. The copy is a plain sElement and loses the event's class, which is why
        // the lxEvent check is recorded separately.
        copies.push_back(std::make_unique<sElement>(event));
        lx_events.push_back(dynamic_cast<lxEvent*>(&event) != nullptr);
    }

    // The five vectors grow together in process, so one index describes the same event in each of
    // them.
    std::vector<std::string> types;
    std::vector<sElement*> definitions;
    std::vector<std::string> stamps;
    std::vector<std::unique_ptr<sElement>> copies;
    std::vector<bool> lx_events;
};

class DiagramObjects : public ::testing::Test
{
protected:
    // An element of the type made by the diagram factory, inserted below `parent`.
    template <class T = lxObject> T* make(const char* type, sElement* parent)
    {
        sElement* made = factory.create_element(sType(type));
        EXPECT_EQ(parent->insert(made), 0);
        // If the factory made another class, the caller gets null along with a failed expectation,
        // and the element stays below the parent.
        auto* object = dynamic_cast<T*>(made);
        EXPECT_NE(object, nullptr) << type;
        return object;
    }

    // Members are destroyed in reverse order, so holder goes first, while the factory, the host
    // and the metamodel still exist.
    diagram_test::Metamodel metamodel;
    diagram_test::RecordingHost host;
    lxObjectFactory factory;
    sElement holder;
};

TEST_F(DiagramObjects, ActivitiesAndControlsTakeTheirKindWords)
{
    // Codes 4 and 7 share one kind. Code 6 has a word and bitmap but no object type of its own, so
    // the element's "own" stays in force, as it does for the codes that fall back on "Activity".
    const struct
    {
        const char* code;
        const char* word;
        const char* bitmap;
        const char* object_type;
    } activities[] = {
        {"1", "Manual", "manual", "manual"},
        {"2", "Process", "process", "process"},
        {"3", "App", "application", "application"},
        {"4", "File Based", "filebased", "file_based"},
        {"7", "File Based", "filebased", "file_based"},
        {"6", "Trigger", "trigger", "own"},
        {"0", "Activity", "activity", "own"},
        {"5", "Activity", "activity", "own"},
        {"8", "Activity", "activity", "own"},
        {"-1", "Activity", "activity", "own"},
    };
    for (const auto& c : activities) {
        SCOPED_TRACE(c.code);
        auto* activity = make<lxActivity>("activity", &holder);
        set(activity, keys::activity_type, c.code);
        set(activity, keys::object_type, "own");
        // The word and bitmap are derived from the code at this call, so the code has to be set
        // before it.
        activity->sync_in();
        EXPECT_EQ(text(activity, keys::category_description), c.word);
        EXPECT_EQ(text(activity, keys::bitmap), c.bitmap);
        EXPECT_EQ(activity->get_object_type(), c.object_type);
    }
    // Codes 0 to 3 have words; others, such as 9 and -1, give "Control". A control gets no bitmap
    // in any of these cases.
    const struct
    {
        const char* code;
        const char* word;
    } controls[] = {{"0", "JOIN"}, {"1", "AND"},     {"2", "OR"},
                    {"3", "XOR"},  {"9", "Control"}, {"-1", "Control"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.code);
        auto* control = make<lxSymbol>("control", &holder);
        set(control, keys::control_type, c.code);
        control->sync_in();
        EXPECT_EQ(text(control, keys::category_description), c.word);
        EXPECT_EQ(control->find(keys::bitmap, 0), nullptr);
    }
}

// What synchronising adds takes the view and type of the attribute of the key that the element's
// fallback sets hold, at whatever depth, as setting a value does; while a load has its definitions
// settled as well, whatever the elements synchronised before held, for every kind in the scope.
TEST_F(DiagramObjects, WhatSynchronisingAddsTakesItsDefinitionsViewAndType)
{
    // Builds the attribute by hand because its view and type matter here: they are what the
    // synchronised attribute should take over, while the definition's own value stays empty and
    // must not be copied.
    const auto give = [](sElement* e, const sKey& key, const char* value, long view,
                         const char* type) {
        auto* attr = new sAttribute(key, sValue(value), view);
        attr->set_type(sType(type));
        e->add(*attr);
    };
    sElement first(sType("activity")); // the attributes with views and types of their own
    give(&first, keys::category_description, "", 4, "kind_word");
    give(&first, keys::bitmap, "", 2, "picture");
    sElement second(sType("activity")); // another view and type for the word, none for the bitmap
    give(&second, keys::category_description, "", 8, "label");
    sElement deeper(sType("activity")); // holds nothing, defined by `second`
    // This puts the word's definition two steps from the activity: activity to deeper, deeper to
    // second. View 8 and "label" must still be found.
    deeper.set_post_fallback(&second);
    sElement bare(sType("activity"));
    sElement property_definition(sType("help_text"));
    give(&property_definition, keys::id, "", 32, "ident");

    struct View
    {
        long view;
        const char* type;
    };
    // The order of the rows matters. "first" returns after rows with another definition, with an
    // own word and with a pre fallback, so a view or type remembered from the element before would
    // show up as a wrong number, such as 8 where 4 is due.
    const struct
    {
        const char* name;
        // The pre fallback is searched before the post fallback, key by key. In "second searched
        // first" the word takes view 8 from second, but second has no bitmap, so the bitmap takes
        // view 2 from first.
        sElement* pre;
        sElement* post;
        bool own_word; // holds a word of view 16 before synchronising
        View word;
        View bitmap;
        sElement* property_post; // the definition of a property made below it
        View id;                 // the property's
    } cases[] = {
        {"first", nullptr, &first, false, {4, "kind_word"}, {2, "picture"}, &property_definition,
         {32, "ident"}},
        {"second", nullptr, &second, false, {8, "label"}, {0, ""}, &bare, {0, ""}},
        {"first again", nullptr, &first, false, {4, "kind_word"}, {2, "picture"},
         &property_definition, {32, "ident"}},
        {"defined by second", nullptr, &deeper, false, {8, "label"}, {0, ""}, &deeper, {0, ""}},
        {"own word", nullptr, &first, true, {16, ""}, {2, "picture"}, &property_definition,
         {32, "ident"}},
        {"first after an own word", nullptr, &first, false, {4, "kind_word"}, {2, "picture"},
         &property_definition, {32, "ident"}},
        {"second searched first", &second, &first, false, {8, "label"}, {2, "picture"},
         nullptr, {0, ""}},
        {"first after that", nullptr, &first, false, {4, "kind_word"}, {2, "picture"},
         &property_definition, {32, "ident"}},
        {"bare", nullptr, &bare, false, {0, ""}, {0, ""}, &bare, {0, ""}},
        {"no definition", nullptr, nullptr, false, {0, ""}, {0, ""}, nullptr, {0, ""}},
    };
    // find with 0 reads what the element itself holds, so a value merely inherited from a
    // definition would fail here. The ASSERT leaves just this lambda, and the remaining checks
    // still run.
    const auto check = [](const sElement* e, const sKey& key, const char* value, View want) {
        const sAttribute* attr = e->find(key, 0);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->get_value().get_string(), std::string(value));
        EXPECT_EQ(attr->get_view(), want.view);
        EXPECT_STREQ(static_cast<const char*>(attr->get_type()), want.type);
    };
    for (const bool settled : {false, true}) {
        // Declared outside the inner loop so that one scope spans all the rows, which gives
        // anything kept between elements a chance to go wrong. It ends with the pass that created
        // it.
        std::unique_ptr<lxObject::DefinitionsSettled> scope;
        if (settled)
            scope = std::make_unique<lxObject::DefinitionsSettled>();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (settled ? ", settled" : ""));
            auto* activity = make<lxActivity>("activity", &holder);
            set(activity, keys::activity_type, "1");
            set(activity, keys::id, "71");
            if (c.own_word)
                give(activity, keys::category_description, "old", 16, "");
            // Both fallbacks must be in place before sync_in, which looks up the view and type
            // there while it adds the word and the bitmap.
            activity->set_pre_fallback(c.pre);
            activity->set_post_fallback(c.post);
            // The property is given no id of its own. Synchronising it takes "71" from the
            // activity above it, with the view and type from the property's own definition.
            auto* property = make<lxProperty>("help_text", activity);
            property->set_post_fallback(c.property_post);
            activity->sync_in();
            property->sync_in();
            // In the "own word" row the value changes from "old" to "Manual", but the attribute
            // keeps its view 16 and empty type instead of taking 4 and "kind_word" from first.
            check(activity, keys::category_description, "Manual", c.word);
            check(activity, keys::bitmap, "manual", c.bitmap);
            check(property, keys::id, "71", c.id);
            // Kind, id, word and bitmap, each once.
            EXPECT_EQ(activity->get_n_attrs(), 4);
            EXPECT_EQ(property->get_n_attrs(), 1);
        }
    }
}

TEST_F(DiagramObjects, AnApplicationTakesItsComponentsIconWhereThereIsOne)
{
    // The icons are attributes keyed by component name. "HR" is present but empty, which must
    // count as having no icon.
    sElement icons(types::component_icons);
    set(&icons, sKey("FIN"), "fin.gif");
    set(&icons, sKey("HR"), "");
    host.icons = &icons;
    // Only the first row replaces the icon: it has code 3 and a component with a non-empty entry.
    // An empty entry, an unknown component, an empty component or code 1 each leave "old.gif"
    // alone.
    const struct
    {
        const char* component;
        const char* code;
        const char* want;
    } cases[] = {
        {"FIN", "3", "fin.gif"}, {"HR", "3", "old.gif"}, {"OTHER", "3", "old.gif"},
        {"FIN", "1", "old.gif"}, {"", "3", "old.gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.code);
        auto* activity = make<lxActivity>("activity", &holder);
        set(activity, keys::activity_type, c.code);
        set(activity, keys::component, c.component);
        set(activity, keys::component_gif, "old.gif");
        activity->sync_in();
        EXPECT_EQ(text(activity, keys::component_gif), c.want);
    }
}

TEST_F(DiagramObjects, HeaderItemsWithValuesFillColumnsOfFourRows)
{
    auto* diagram = make<lxDiagram>("business_process_diagram", &holder);
    auto* header = make<lxHeader>("OPVHeaderSymbol", diagram);
    set(diagram, keys::description, "Order to cash");
    set(diagram, sKey("model.owner"), "Ann");
    set(diagram, sKey("empty.value"), "");
    // Items 2, 4 and 5 take no slot, being empty, absent from the diagram and invisible. A
    // repeated key is no obstacle: "description" is placed three times.
    const struct
    {
        const char* key;
        const char* visible;
    } items[] = {
        {"description", "1"}, {"model.owner", "1"}, {"empty.value", "1"}, {"description", "1"},
        {"not.there", "1"},   {"model.owner", "0"}, {"description", "1"}, {"model.owner", "1"},
    };
    std::vector<sElement*> made;
    for (const auto& c : items) {
        sElement* item = make<lxObject>("lx_header_item", header);
        set(item, keys::is_visible, c.visible);
        auto* label = new sElement(types::header_key);
        set(label, keys::description, c.key);
        EXPECT_EQ(item->insert(label), 0);
        // This member tells the header where the value comes from: the attribute name, and the
        // type of the element that holds it, here the diagram above the header.
        auto* value_member = new sElement(types::header_value);
        set(value_member, keys::value_spec_atr, c.key);
        set(value_member, keys::value_spec_type, "business_process_diagram");
        EXPECT_EQ(item->insert(value_member), 0);
        made.push_back(item);
    }
    // One call on the header places all the items, since an item's slot depends on how many were
    // placed before it. The items are not synchronised one by one.
    header->sync_in();
    // Placed items are numbered without gaps and fill a column downwards. Items 0, 1, 3 and 6 take
    // rows 0 to 3 of column 0; item 7 is the fifth placed, so it opens column 1 at row 0.
    const struct
    {
        int item;
        const char* column;
        const char* row;
        const char* value;
    } placed[] = {{0, "0", "0", "Order to cash"},
                  {1, "0", "1", "Ann"},
                  {3, "0", "2", "Order to cash"},
                  {6, "0", "3", "Order to cash"},
                  {7, "1", "0", "Ann"}};
    for (const auto& c : placed) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(text(made[c.item], keys::column), c.column);
        EXPECT_EQ(text(made[c.item], keys::row), c.row);
        EXPECT_EQ(text(made[c.item], keys::key_value), c.value);
        EXPECT_EQ(text(made[c.item], keys::key_string), items[c.item].key);
    }
    // A skipped item gets neither a position nor a value, so nothing half-filled is left on it.
    for (int unplaced : {2, 4, 5}) {
        SCOPED_TRACE(unplaced);
        EXPECT_EQ(made[unplaced]->find(keys::column, 0), nullptr);
        EXPECT_EQ(made[unplaced]->find(keys::key_value, 0), nullptr);
    }
}

TEST_F(DiagramObjects, AHeaderPlacesItemsOfKindsDerivedFromTheHeaderItem)
{
    sType signed_item("signed_header_item");
    ASSERT_EQ(signed_item.set_base(types::lx_header_item), 0);
    auto* diagram = make<lxDiagram>("business_process_diagram", &holder);
    auto* header = make<lxHeader>("lx_header", diagram);
    set(diagram, sKey("model.owner"), "Ann");
    std::vector<sElement*> made;
    // Both items read the same attribute and differ only in type, so the second is placed only if
    // the header follows the type's base. Neither has a header_key member, which shows that
    // placing does not need one.
    for (const char* kind : {"lx_header_item", "signed_header_item"}) {
        sElement* item = make<lxObject>(kind, header);
        set(item, keys::is_visible, "1");
        auto* value_member = new sElement(types::header_value);
        set(value_member, keys::value_spec_atr, "model.owner");
        set(value_member, keys::value_spec_type, "business_process_diagram");
        EXPECT_EQ(item->insert(value_member), 0);
        made.push_back(item);
    }
    header->sync_in();
    EXPECT_EQ(text(made[1], keys::key_value), "Ann");
    EXPECT_EQ(text(made[1], keys::column), "0");
    EXPECT_EQ(text(made[1], keys::row), "1") << "below the plain item";
}

TEST_F(DiagramObjects, AutoCreatedMembersAreMadeOnceAndTextsAsPlainTexts)
{
    sType part("auto_part");
    ASSERT_EQ(part.set_base(types::lx_object), 0);
    sType inner("auto_inner");
    ASSERT_EQ(inner.set_base(types::lx_object), 0);
    sType label("auto_label");
    ASSERT_EQ(label.set_base(types::lx_text), 0);
    sType second_label("auto_second_label");
    ASSERT_EQ(second_label.set_base(types::lx_text), 0);

    // The definition marks a part with a nested inner, and two different labels based on lx_text.
    // Two further children, one flagged "0" and one without a flag, must not be created.
    sElement definition(types::activity);
    auto add = [](sElement* to, const sType& type, const char* flag) {
        auto* child = new sElement(type);
        if (flag)
            set(child, keys::is_autocreate, flag);
        EXPECT_EQ(to->insert(child), 0);
        return child;
    };
    sElement* part_definition = add(&definition, part, "1");
    add(part_definition, inner, "1");
    add(&definition, label, "1");
    add(&definition, second_label, "1");
    add(&definition, sType("auto_never"), "0");
    add(&definition, sType("auto_unflagged"), nullptr);

    // Another kind, marking only the part.
    sElement other(types::activity);
    // Both definitions are activities and mark the same part type, but this part has no inner
    // below it. Results kept by type name alone would mix the two up.
    add(&other, part, "1");
    add(&other, sType("auto_label_of_other"), "0");

    // Alone, and while a load has its definitions settled, where each kind's marked children
    // are found once: every element still takes its own kind's, and what it holds already.
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "alone");
        std::unique_ptr<lxObject::DefinitionsSettled> scope;
        if (settled)
            scope = std::make_unique<lxObject::DefinitionsSettled>();
        auto* activity = make<lxActivity>("activity", &holder);
        activity->set_post_fallback(&definition);
        activity->sync_in();
        // The second call finds the members made by the first and must add nothing.
        activity->sync_in();
        // Three children are marked but two members result: the first label becomes an lx_text,
        // and the second then finds a text already there.
        ASSERT_EQ(activity->get_n_members(), 2);
        EXPECT_EQ(activity->get_member(0)->get_type(), part);
        // The new part falls back on the very child that described it, and that is where its own
        // marked children, here inner, are found.
        EXPECT_EQ(activity->get_member(0)->get_post_fallback(), part_definition);
        ASSERT_EQ(activity->get_member(0)->get_n_members(), 1) << "auto-creation nests";
        EXPECT_EQ(activity->get_member(0)->get_member(0)->get_type(), inner);
        EXPECT_EQ(activity->get_member(1)->get_type(), types::lx_text);
        EXPECT_NE(dynamic_cast<lxHelpText*>(activity->get_member(1)), nullptr);

        auto* of_other = make<lxActivity>("activity", &holder);
        of_other->set_post_fallback(&other);
        of_other->sync_in();
        ASSERT_EQ(of_other->get_n_members(), 1);
        EXPECT_EQ(of_other->get_member(0)->get_type(), part);
        EXPECT_EQ(of_other->get_member(0)->get_n_members(), 0) << "made over the other kind's";

        auto* with_text = make<lxActivity>("activity", &holder);
        // A text that is already there, even as a plain sElement not made by the factory, takes
        // the place of the marked labels. Only the part is added, giving two members.
        EXPECT_EQ(with_text->insert(new sElement(types::lx_text)), 0);
        with_text->set_post_fallback(&definition);
        with_text->sync_in();
        EXPECT_EQ(with_text->get_n_members(types::lx_text), 1);
        EXPECT_EQ(with_text->get_n_members(part), 1);
        EXPECT_EQ(with_text->get_n_members(), 2);

        auto* with_part = make<lxActivity>("activity", &holder);
        // Likewise a part inserted beforehand is kept and not doubled, while the missing text is
        // still created.
        EXPECT_EQ(with_part->insert(new sElement(part)), 0);
        with_part->set_post_fallback(&definition);
        with_part->sync_in();
        EXPECT_EQ(with_part->get_n_members(part), 1);
        EXPECT_EQ(with_part->get_n_members(types::lx_text), 1);
    }
}

TEST_F(DiagramObjects, OpeningRespectsDimmingAuthorisationAndTemporaryObjects)
{
    const std::string disabled = "Activity currently disabled.";
    const std::string unauthorised = "Not authorized for this activity.";
    const std::string expired = "This support application is expired.";
    // Dimming is checked first, so a dimmed and unauthorised activity gives only the dimmed
    // message. Next comes authorisation, where a missing attribute counts as refused. A missing or
    // temporary object then stops an activity silently, but makes a support app report that it has
    // expired. A plain symbol needs no authorisation.
    const struct
    {
        const char* label;
        const char* type;
        const char* dimmed;
        const char* authorized;
        bool linked, temporary;
        std::vector<std::string> prompts;
        int activations;
    } cases[] = {
        {"dimmed and unauthorised", "activity", "1", "0", true, false, {disabled}, 0},
        {"dimmed and authorised", "activity", "1", "1", true, false, {disabled}, 0},
        {"unauthorised", "activity", "0", "0", true, false, {unauthorised}, 0},
        {"authorisation unknown", "activity", nullptr, nullptr, true, false, {unauthorised}, 0},
        {"authorised and linked", "activity", "0", "1", true, false, {}, 1},
        {"authorised, temporary object", "activity", "0", "1", true, true, {}, 0},
        {"authorised, unlinked", "activity", "0", "1", false, false, {}, 0},
        {"support app without object",
         "lx_support_app",
         nullptr,
         nullptr,
         false,
         false,
         {expired},
         0},
        {"support app, temporary object",
         "lx_support_app",
         nullptr,
         nullptr,
         true,
         true,
         {expired},
         0},
        {"support app, linked", "lx_support_app", nullptr, nullptr, true, false, {}, 1},
        {"plain symbol, linked", "control", nullptr, nullptr, true, false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Created anew for each row, so the texts compared below come from this row's double click
        // alone.
        PromptRecorder prompts{PromptRecorder::cancel_id};
        CoreObject object;
        object.set_type(types::manual);
        set(&object, keys::activation_event_type, "start_manual_activity");
        if (c.temporary)
            set(&object, sKey("temporary_created_coreobject"), 1L);
        // The log listens at the core object, not at the diagram element, because that is where
        // the activation is published. It must be in place before the double click.
        core_test::EventLog activations(&object);
        auto* element = make<lxObject>(c.type, &holder);
        // A null in the table leaves the attribute off altogether, which is a different case from
        // setting it to "0".
        if (c.dimmed)
            set(element, sKey("is_dimmed"), c.dimmed);
        if (c.authorized)
            set(element, sKey("is_authorized"), c.authorized);
        if (c.linked)
            element->set_core_object(&object);
        element->double_click();
        EXPECT_EQ(prompts.texts, c.prompts);
        EXPECT_EQ(int(activations.events.size()), c.activations);
        // The event's type is not fixed by the element's class; it comes from the core object's
        // activation_event_type.
        if (c.activations) {
            EXPECT_EQ(activations.events[0].type, "start_manual_activity");
        }
        // The core object ends with this round of the loop while the element stays below holder,
        // so the link has to be cut first.
        element->set_core_object(nullptr);
    }
}

TEST_F(DiagramObjects, EventsCarryTheirDefinitionAndTheDocumentStamp)
{
    // The active document's number 7 is what the events should carry as their stamp.
    core_test::ActiveDocument document(7);
    lxEventFactory events;
    lxObject::set_event_factory(&events);
    auto* activity = make<lxActivity>("activity", &holder);
    Heard heard(activity);
    // click and select(false) publish the same event type. What tells them apart is
    // object_selected, "1" for the click and "0" for the deselection.
    activity->click();
    activity->select(false);
    ASSERT_EQ(heard.types.size(), 2u);
    EXPECT_EQ(heard.types[0], "selected_activity");
    EXPECT_TRUE(heard.lx_events[0]);
    EXPECT_EQ(heard.stamps[0], "7");
    ASSERT_NE(metamodel.definition(types::selected_activity), nullptr);
    // Compared by address: the event must fall back on the metamodel's own definition, not on an
    // equal copy.
    EXPECT_EQ(heard.definitions[0], metamodel.definition(types::selected_activity));
    EXPECT_EQ(text(heard.copies[0].get(), keys::object_selected), "1");
    EXPECT_EQ(text(heard.copies[1].get(), keys::object_selected), "0");

    CoreObject object;
    object.set_type(types::manual);
    set(&object, keys::activation_event_type, "start_manual_activity");
    set(&object, keys::description, "Check order");
    set(&object, keys::pathname, "/cache/help_11.htm");
    activity->create_shortcut();
    activity->print_help_text();
    EXPECT_EQ(heard.types.size(), 2u) << "an unlinked object publishes nothing";
    EXPECT_TRUE(host.fetched.empty());

    activity->set_core_object(&object);
    activity->create_shortcut();
    activity->print_help_text();
    ASSERT_EQ(heard.types.size(), 4u);
    EXPECT_EQ(heard.types[2], "create_shortcut_event");
    EXPECT_EQ(heard.definitions[2], metamodel.definition(types::create_shortcut_event));
    // The shortcut event carries the event to be started later as its single member, typed by the
    // core object's activation_event_type.
    ASSERT_EQ(heard.copies[2]->get_n_members(), 1);
    EXPECT_EQ(heard.copies[2]->get_member(0)->get_type(), sType("start_manual_activity"));
    EXPECT_EQ(heard.types[3], "print_helptext_event");
    EXPECT_EQ(heard.stamps[3], "7");
    EXPECT_EQ(text(heard.copies[3].get(), keys::pathname), "/cache/help_11.htm");
    EXPECT_EQ(text(heard.copies[3].get(), keys::description), "Check order");
    // The host is asked exactly once over both actions, and for the linked object itself. The path
    // and description in the print event are those of that object.
    EXPECT_EQ(host.fetched, std::vector<CoreObject*>{&object});
    // object is a local and ends before the fixture's holder, so the activity must let go of it
    // here.
    activity->set_core_object(nullptr);
}

TEST_F(DiagramObjects, WithoutAnEventFactoryEventsArePlain)
{
    // The event factory is set for the class as a whole, not for one object, so a factory given by
    // another test has to be cleared explicitly.
    lxObject::set_event_factory(nullptr);
    auto* activity = make<lxActivity>("activity", &holder);
    Heard heard(activity);
    activity->click();
    ASSERT_EQ(heard.types.size(), 1u);
    // The click still publishes its event without a factory; only the event's class differs.
    EXPECT_FALSE(heard.lx_events[0]);
}

TEST_F(DiagramObjects, AConcealableHeaderHidesAndShowsEverythingInIt)
{
    auto* header = make<lxHeader>("OPVHeaderSymbol", &holder);
    sElement* item = make<lxObject>("lx_header_item", header);
    auto* label = new sElement(types::header_key);
    EXPECT_EQ(item->insert(label), 0);
    set(header, keys::is_visible, "1");
    // Listens at the header alone, after the first "is_visible" has been set.
    Heard heard(header);

    header->toggle_visibility();
    EXPECT_TRUE(heard.types.empty()) << "not concealable";
    EXPECT_EQ(text(header, keys::is_visible), "1");

    set(header, sKey("is_concealable"), "1");
    // The header's own value decides the direction: "1" turns to "0" and is passed on to the item,
    // which had no value before. The next toggle sets both back to "1".
    header->toggle_visibility();
    EXPECT_EQ(text(header, keys::is_visible), "0");
    EXPECT_EQ(text(item, keys::is_visible), "0");
    EXPECT_EQ(label->find(keys::is_visible, 0), nullptr) << "only diagram objects";
    header->toggle_visibility();
    EXPECT_EQ(text(header, keys::is_visible), "1");
    EXPECT_EQ(text(item, keys::is_visible), "1");
    // One event for each effective toggle, in order; the refused first toggle leaves no trace.
    EXPECT_EQ(heard.types, (std::vector<std::string>{"header_turned_off", "header_turned_on"}));
}

TEST_F(DiagramObjects, LinksToTheLastMatchingChildOfTheParentsCoreObject)
{
    CoreObject process;
    process.set_type(types::process);
    auto add = [&](const sType& type, const char* id) {
        auto* child = new CoreObject();
        child->set_type(type);
        set(child, keys::id, id);
        EXPECT_EQ(process.insert(child), 0);
        return child;
    };
    // Activity code 1 corresponds to the manual type, so two children match on type and id, and
    // the later one is wanted. The application with id "11" and the manual one with id "12" each
    // miss on one condition, although they come after it.
    add(types::manual, "11");
    CoreObject* wanted = add(types::manual, "11");
    add(types::application, "11");
    add(types::manual, "12");

    auto* diagram = make<lxDiagram>("business_process_diagram", &holder);
    auto* activity = make<lxActivity>("activity", diagram);
    set(activity, keys::activity_type, "1");
    set(activity, keys::id, "11");
    // The activity searches below its parent's core object, so the diagram has to be linked before
    // its members can be.
    EXPECT_FALSE(activity->link_core_object(nullptr)) << "the parent has no core object";
    EXPECT_EQ(activity->get_core_object(), nullptr);

    diagram->set_core_object(&process);
    EXPECT_TRUE(activity->link_core_object(nullptr));
    EXPECT_EQ(activity->get_core_object(), wanted);

    set(activity, keys::id, "13");
    // A failed search also drops the earlier link; otherwise the activity would go on pointing at
    // the object with id "11".
    EXPECT_FALSE(activity->link_core_object(nullptr));
    EXPECT_EQ(activity->get_core_object(), nullptr);
}

TEST_F(DiagramObjects, ADiagramResolvesItsContextAndASubProcessCopiesItsCodes)
{
    sElement container(types::object_container);
    auto* process = new CoreObject();
    process->set_type(types::process);
    set(process, keys::id, "P1");
    EXPECT_EQ(container.insert(process), 0);
    const struct
    {
        // Each child pairs a link name with a temporary flag. The process holds a value for all
        // four names, so whatever is missing from the diagram afterwards was left out by the
        // copying and not by a lack of data.
        const char* link_name;
        const char* temporary;
    } children[] = {{"text.code", "1"}, {"description", "1"}, {"url", "1"}, {"ao.document", "0"}};
    for (const auto& c : children) {
        auto* child = new CoreObject();
        child->set_type(types::help);
        set(child, keys::link_name, c.link_name);
        set(child, keys::temporary_object, c.temporary);
        EXPECT_EQ(process->insert(child), 0);
    }
    set(process, keys::text_code, "T-7");
    set(process, keys::description, "Billing");
    set(process, keys::url, "https://example.org/p1");
    set(process, keys::ao_document, "AO-1");
    // The diagram has no parent with a core object here, so it looks in the host's container for
    // the process that the context names by type and id.
    host.container = &container;

    sElement context(types::process);
    set(&context, keys::type, "process");
    set(&context, keys::id, "P1");

    // The copying is not a plain test for non-zero: 1 and -3 copy the codes, while 0 and 2 do not.
    // Linking succeeds for all four.
    const struct
    {
        const char* subprocess;
        bool copies;
    } cases[] = {{"1", true}, {"-3", true}, {"0", false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subprocess);
        auto* diagram = make<lxDiagram>("business_process_diagram", &holder);
        set(diagram, keys::subprocess, c.subprocess);
        EXPECT_TRUE(diagram->link_core_object(&context));
        EXPECT_EQ(diagram->get_core_object(), process);
        EXPECT_EQ(diagram->find(keys::text_code, 0) != nullptr, c.copies);
        EXPECT_EQ(diagram->find(keys::url, 0) != nullptr, c.copies);
        if (c.copies) {
            EXPECT_EQ(text(diagram, keys::text_code), "T-7");
            EXPECT_EQ(text(diagram, keys::url), "https://example.org/p1");
        }
        // The description is not copied even to a sub-process, although its child is temporary
        // like those of the text code and the url.
        EXPECT_EQ(diagram->find(keys::description, 0), nullptr);
        EXPECT_EQ(diagram->find(keys::ao_document, 0), nullptr) << "not a temporary child";
    }

    set(&context, keys::id, "P2");
    // The container holds no process "P2", so linking reports failure and leaves the new diagram
    // without a core object.
    auto* gone = make<lxDiagram>("business_process_diagram", &holder);
    EXPECT_FALSE(gone->link_core_object(&context));
    EXPECT_EQ(gone->get_core_object(), nullptr);
}

} // namespace
