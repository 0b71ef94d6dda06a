// Linking a diagram to the document's core objects: temporary core objects where none exists,
// the members a definition creates, and the codes a sub-process copies onto its diagram.
#include <support/DiagramTestKit.h>

#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/process/CoreObjectLinker.h>
#include <model/process/ElementInserter.h>
#include <model/process/lxObjectFactory.h>
#include <model/process/lxProperty.h>
#include <model/process/lxTempObjectCopier.h>
#include <model/process/lxValueSetter.h>

#include <memory>
#include <string>
#include <vector>

using core_test::set;
using core_test::text;

namespace {

// Diagram (linked to process P, "id" 5, "proc_vers" 3) with one element of each kind asked about.
class Linking : public ::testing::Test
{
protected:
    // Gives each test a process with values to inherit and a diagram already linked to it. The
    // tests themselves only add symbols and run a pass over them.
    Linking()
    {
        process.set_type(types::process);
        set(&process, keys::id, "5");
        set(&process, keys::proc_vers, "3");
        EXPECT_EQ(holder.insert(diagram), 0);
        diagram->set_core_object(&process);
    }

    // Makes a symbol and puts it into the diagram before setting its values. A null object type
    // leaves that value unset, which is not the same as an empty one. The checks are EXPECT
    // because GoogleTest's ASSERT needs a function that returns void.
    lxObject* make(const char* type, const char* object_type, const char* id)
    {
        auto* made = dynamic_cast<lxObject*>(factory.create_element(sType(type)));
        EXPECT_NE(made, nullptr);
        EXPECT_EQ(diagram->insert(made), 0);
        if (object_type)
            set(made, keys::object_type, object_type);
        set(made, keys::id, id);
        return made;
    }

    // The order of these members matters. The factory has to exist before diagram is initialised
    // from it, and since members are destroyed in reverse, holder goes before process, to which
    // the diagram inside it is linked.
    diagram_test::Metamodel metamodel;
    lxObjectFactory factory;
    CoreObject process;
    sElement holder;
    lxObject* diagram =
        dynamic_cast<lxObject*>(factory.create_element(sType("business_process_diagram")));
};

// Of three activities only "23" has a matching object in the process. The linker must use that one
// and make temporary objects for the other two, with the type following the activity type: "1"
// gives manual and "3" gives application.
TEST_F(Linking, AnActivityWithoutCoreObjectGetsATemporaryOne)
{
    lxObject* manual = make("activity", "own", "21");
    set(manual, keys::activity_type, "1");
    lxObject* app = make("activity", "own", "22");
    set(app, keys::activity_type, "3");
    set(app, keys::component, "FIN");
    set(app, keys::release, "7.2");
    lxObject* existing = make("activity", "own", "23");
    set(existing, keys::activity_type, "1");
    auto* real = new CoreObject();
    real->set_type(types::manual);
    set(real, keys::id, "23");
    ASSERT_EQ(process.insert(real), 0);

    // The process has id "5". An empty nested id leaves "5" as the process id of the temporary
    // objects, while a nested id of "9" takes its place.
    const struct
    {
        const char* nested;
        const char* want_process_id;
    } cases[] = {{"", "5"}, {"9", "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want_process_id);
        set(&process, keys::nested_proc_id, c.nested);
        // Undoes the round before. The links are cleared first, so that no symbol points to an
        // object that the loop below destroys.
        for (lxObject* e : {manual, app})
            e->set_core_object(nullptr);
        // The real object was inserted first and stays at index 0, so destroying index 1 until one
        // member is left removes just the temporary ones. In the first round there is nothing to
        // remove.
        while (process.get_n_members() > 1)
            ASSERT_EQ(process.destroy(process.get_member(1)), 0);

        CoreObjectLinker linker(nullptr);
        diagram->recurse(linker);
        // One real object and two temporary ones.
        ASSERT_EQ(process.get_n_members(), 3);
        EXPECT_EQ(existing->get_core_object(), real);
        // An object that was found and not made must not get the mark of a temporary one.
        EXPECT_FALSE(real->has_value(sKey("temporary_created_coreobject"), 0));

        CoreObject* made = manual->get_core_object();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->get_parent(), &process);
        EXPECT_EQ(made->get_type(), types::manual);
        EXPECT_EQ(text(made, sKey("temporary_created_coreobject")), "1");
        EXPECT_EQ(text(made, sKey("lx_object")), "1");
        EXPECT_EQ(text(made, keys::id), "21");
        EXPECT_EQ(text(made, keys::process_id), c.want_process_id);
        EXPECT_EQ(text(made, keys::proc_vers), "3");
        // The manual symbol holds no component, and the temporary object then has no such member
        // at all, rather than an empty one.
        EXPECT_EQ(made->find(keys::component, 0), nullptr);

        CoreObject* made_app = app->get_core_object();
        ASSERT_NE(made_app, nullptr);
        EXPECT_EQ(made_app->get_type(), types::application);
        EXPECT_EQ(text(made_app, keys::component), "FIN");
        EXPECT_EQ(text(made_app, keys::release), "7.2");
    }
}

// One pass over two diagrams of two processes, symbols of kinds that stand for no object mixed in:
// each temporary takes the process and version of its own diagram's process.
TEST_F(Linking, OnePassGivesEachTemporaryItsOwnProcess)
{
    CoreObject other;
    other.set_type(types::process);
    set(&other, keys::id, "8");
    set(&other, keys::nested_proc_id, "12");
    set(&other, keys::proc_vers, "4");
    auto* second =
        dynamic_cast<lxObject*>(factory.create_element(sType("business_process_diagram")));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(holder.insert(second), 0);
    second->set_core_object(&other);

    // Each diagram receives an activity, two controls and another activity, in that order. A
    // linker that carried a parent or a version over from one element to the next would show up
    // here: "43" must get "12" and "4" from the second process, "45" must get "5" and "3" from the
    // first.
    const struct
    {
        lxObject* diagram;
        const char* type;
        const char* id;
        const char* process_id; // null: no temporary object
        const char* proc_vers;
    } cases[] = {
        {diagram, "activity", "41", "5", "3"},       {diagram, "control", "42", nullptr, nullptr},
        {second, "activity", "43", "12", "4"},       {diagram, "control", "44", nullptr, nullptr},
        {diagram, "activity", "45", "5", "3"},       {second, "control", "46", nullptr, nullptr},
        {second, "control", "48", nullptr, nullptr}, {second, "activity", "47", "12", "4"},
    };
    std::vector<lxObject*> made;
    for (const auto& c : cases) {
        // Controls get the same object type and activity type as the activities, so only the kind
        // of the element can be the reason why they stay unlinked.
        auto* element = dynamic_cast<lxObject*>(factory.create_element(sType(c.type)));
        ASSERT_NE(element, nullptr);
        ASSERT_EQ(c.diagram->insert(element), 0);
        set(element, keys::object_type, "manual");
        set(element, keys::activity_type, "1");
        set(element, keys::id, c.id);
        made.push_back(element);
    }
    CoreObjectLinker linker(nullptr);
    // Starting at the holder takes one linker through both diagrams in a single pass.
    holder.recurse(linker);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.id);
        CoreObject* object = made[i]->get_core_object();
        if (!c.process_id) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        // A temporary object belongs to the process of its own diagram, not to the one handled
        // last.
        EXPECT_EQ(object->get_parent(), c.diagram->get_core_object());
        EXPECT_EQ(text(object, keys::id), c.id);
        EXPECT_EQ(text(object, keys::process_id), c.process_id);
        EXPECT_EQ(text(object, keys::proc_vers), c.proc_vers);
    }
    // Two activities in each diagram give two members in each process; the controls add none.
    EXPECT_EQ(process.get_n_members(), 2);
    EXPECT_EQ(other.get_n_members(), 2);
}

TEST_F(Linking, KindsThatStandForNoObjectStayUnlinked)
{
    set(diagram, sKey("text.code"), "T1");
    // The two lx_property rows differ only in their link name. The diagram holds a value for
    // "text.code", "T1", but none for "missing.code", and only the first gets an object. A link
    // name that finds a value is not enough for the other kinds, as the lx_text row shows.
    const struct
    {
        const char* type;
        const char* object_type;
        const char* link_name;
        bool made;
    } cases[] = {
        {"lx_url", "url", "text.code", false},
        {"control", "control", nullptr, false},
        {"lx_support_app", "support_app", "text.code", false},
        {"lx_text", "help", "text.code", false},
        {"lx_property", "help", "missing.code", false},
        {"lx_property", "help", "text.code", true},
        {"transition", "transition", nullptr, true},
        {"caption_label", nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Objects made for earlier rows stay in the process, so each row is measured against the
        // count just before it.
        const int before = process.get_n_members();
        lxObject* element = make(c.type, c.object_type, "31");
        if (c.link_name)
            set(element, keys::link_name, c.link_name);
        CoreObjectLinker linker(nullptr);
        // Applies the linker to this one element, so symbols from earlier rows cannot change the
        // count.
        element->apply(linker);
        EXPECT_EQ(element->get_core_object() != nullptr, c.made);
        EXPECT_EQ(process.get_n_members(), before + (c.made ? 1 : 0));
    }
}

// Symbols of one kind mostly inherit what they do not hold: an element names an object type when
// it holds one or any of its fallback sets does, at whatever depth, whatever the elements asked
// before it in the same pass held.
TEST_F(Linking, AnElementNamesAnObjectTypeHeldAtAnyDepthOfItsFallbacks)
{
    sElement named(sType("activity"));  // a definition naming a type
    sElement deeper(sType("activity")); // one naming none, itself defined by `named`
    deeper.set_post_fallback(&named);
    sElement bare(sType("activity")); // one naming none, without a definition of its own
    set(&named, keys::object_type, "manual");
    // The order of the rows is part of the test, because one linker answers them all. The first
    // row names a type by its own value while using the bare definition; if that answer were kept
    // for the definition, the second row would wrongly come out true. The later "again" and "after
    // that" rows check the same in both directions.
    const struct
    {
        const char* name;
        sElement* pre;
        sElement* post;
        const char* own; // its own object type, null for none
        bool names;
    } cases[] = {
        {"own, bare definition", nullptr, &bare, "manual", true},
        {"bare definition", nullptr, &bare, nullptr, false},
        {"named definition", nullptr, &named, nullptr, true},
        {"bare definition again", nullptr, &bare, nullptr, false},
        {"definition's definition", nullptr, &deeper, nullptr, true},
        {"definition's definition again", nullptr, &deeper, nullptr, true},
        {"no definition", nullptr, nullptr, nullptr, false},
        {"named set before a bare definition", &named, &bare, nullptr, true},
        {"bare definition after that", nullptr, &bare, nullptr, false},
        {"own, named definition", nullptr, &named, "manual", true},
        {"bare set before a named definition", &bare, &named, nullptr, true},
        {"named definition after that", nullptr, &named, nullptr, true},
    };
    // Elements are kept until the end of the test, so no two rows share an address and an answer
    // cannot be mixed up through a reused one.
    std::vector<std::unique_ptr<sElement>> elements;
    CoreObjectLinker linker(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        elements.emplace_back(factory.create_element(sType("activity")));
        sElement* element = elements.back().get();
        ASSERT_NE(dynamic_cast<lxObject*>(element), nullptr);
        element->set_pre_fallback(c.pre);
        element->set_post_fallback(c.post);
        if (c.own)
            set(element, keys::object_type, c.own);
        // Only the linker's test is asked here; nothing is linked or created, so these elements
        // need no diagram.
        EXPECT_EQ(linker.test(element) != 0, c.names);
    }
}

TEST_F(Linking, NoParentObjectMeansNoTemporaryObject)
{
    // The process still exists, but without this link the diagram gives its symbols no parent to
    // put a temporary object into. The linker must then leave them unlinked and the process empty.
    diagram->set_core_object(nullptr);
    lxObject* manual = make("activity", "own", "21");
    set(manual, keys::activity_type, "1");
    CoreObjectLinker linker(nullptr);
    diagram->recurse(linker);
    EXPECT_EQ(manual->get_core_object(), nullptr);
    EXPECT_EQ(process.get_n_members(), 0);
}

TEST_F(Linking, TheCopierTakesOnlyCodesAndAddressesOfTemporaryChildren)
{
    // The name must match as a whole: "proc.url" is not copied although it ends in "url". The last
    // row has a name that is copied elsewhere, but its child is not marked as temporary.
    const struct
    {
        const char* link_name;
        const char* temporary;
        const char* value;
        bool copied;
    } cases[] = {
        {"ao.document", "1", "AO-1", true},     {"text.code", "1", "T-1", true},
        {"model.text.code", "1", "M-1", true},  {"url", "1", "https://x.org", true},
        {"description", "1", "Billing", false}, {"proc.url", "1", "https://y.org", false},
        {"text.code", "0", "T-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link_name) + " " + c.temporary);
        CoreObject sub;
        set(&sub, sKey(c.link_name), c.value);
        // The child carries only the name and the mark, while the value lies on the sub-process
        // itself. In the first row the child names "ao.document", and the copier takes "AO-1" from
        // sub and sets it on the target under the same name.
        auto* child = new CoreObject();
        set(child, keys::link_name, c.link_name);
        set(child, keys::temporary_object, c.temporary);
        ASSERT_EQ(sub.insert(child), 0);
        sElement target;
        lxTempObjectCopier copier(&target);
        sub.loop(copier);
        EXPECT_EQ(target.find(sKey(c.link_name), 0) != nullptr, c.copied);
        // The text is read only where a copy is expected, as there is no value to compare
        // otherwise.
        if (c.copied) {
            EXPECT_EQ(text(&target, sKey(c.link_name)), c.value);
        }
    }
    // Name and mark are those of a row that is copied above, so the empty value alone decides. The
    // target must end up without the member, not with an empty one.
    CoreObject sub;
    auto* empty = new CoreObject();
    set(empty, keys::link_name, "url");
    set(empty, keys::temporary_object, "1");
    ASSERT_EQ(sub.insert(empty), 0);
    set(&sub, keys::url, "");
    sElement target;
    lxTempObjectCopier copier(&target);
    sub.loop(copier);
    EXPECT_EQ(target.find(keys::url, 0), nullptr) << "an empty value is not copied";
}

TEST_F(Linking, TheInserterCreatesEachMarkedMemberOnceOverTwoRuns)
{
    sElement definition;
    for (const char* name : {"inserted_one", "inserted_two"}) {
        auto* child = new sElement(sType(name));
        set(child, keys::is_autocreate, "1");
        ASSERT_EQ(definition.insert(child), 0);
    }
    sElement target;
    // The last argument, 0, forbids duplicates: the second run finds both members already in the
    // target and adds nothing, so the count stays at 2.
    ElementInserter once(keys::is_autocreate, &factory, &target, 0);
    definition.loop(once);
    definition.loop(once);
    EXPECT_EQ(target.get_n_members(), 2);
    // With 1 as the last argument a single run adds both members again, 2 + 2 = 4.
    ElementInserter again(keys::is_autocreate, &factory, &target, 1);
    definition.loop(again);
    EXPECT_EQ(target.get_n_members(), 4) << "duplicates allowed";
}

TEST_F(Linking, TheDiagramValueSetterSetsOnlyDiagramObjects)
{
    lxObject* symbol = make("transition", nullptr, "1");
    // A plain sElement placed inside a symbol, so the pass gets to it but must leave it alone.
    auto* plain = new sElement(types::header_key);
    ASSERT_EQ(symbol->insert(plain), 0);
    lxValueSetter setter(keys::is_visible, "0");
    // Unlike the plain recurse used for linking, this call has to include the diagram itself,
    // which the first check below relies on.
    diagram->apply_and_recurse(setter);
    EXPECT_EQ(text(diagram, keys::is_visible), "0");
    EXPECT_EQ(text(symbol, keys::is_visible), "0");
    EXPECT_EQ(plain->find(keys::is_visible, 0), nullptr);
}

} // namespace
