/*
 * Checks how core objects in a tree describe their place as context chains, are found again from
 * such chains, take over a document when inserted, and publish events about themselves. Most of
 * these tests share one small fixture tree. `make_context` writes a chain of nested context
 * elements, and `resolve_context` or `load_context` follows it down from a root, the latter
 * expanding objects on its way. An `EventLog` has to be set on an object before it publishes, and
 * an `ActiveDocument` made beforehand supplies the stamp. Further tests cover properties, the
 * local file, filter marks and the temporary children that a metamodel declares.
 */
#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/lxEvent.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

using core_test::ActiveDocument;
using core_test::EventLog;
using core_test::set;
using core_test::text;

namespace {

// Any address serves: core objects only carry their document along.
OC_Document* const some_document = reinterpret_cast<OC_Document*>(0x1000);

// Makes a core object and puts it below `parent`. No test deletes an inserted object; the returned
// pointer is for looking at it and for adding more below it.
CoreObject* add(sElement* parent, const char* type, const char* id, const char* node_type = "")
{
    auto* object = new CoreObject();
    object->set_type(sType(type));
    set(object, keys::id, id);
    // Without a node type the attribute stays unset, and `levels` prints an empty middle part, as
    // in "ct_leaf//L1".
    if (*node_type)
        set(object, keys::node_type, node_type);
    EXPECT_EQ(parent->insert(object), 0);
    return object;
}

// "type/node_type/id" of each level, outermost first.
std::string levels(const sElement* chain)
{
    // A malformed chain gets a marker added to its text, so a comparison fails visibly instead of
    // passing on the part that was in order. A null chain gives the empty text.
    std::string out;
    for (const sElement* level = chain; level; level = level->get_member(0)) {
        if (!level->is_of_type(types::context))
            return out + "<not a context level>";
        out += (out.empty() ? "" : " > ") + text(level, keys::type) + "/" +
               text(level, keys::node_type) + "/" + text(level, keys::id);
        // The loop follows member 0 alone, so a second child would otherwise go unnoticed.
        if (level->get_n_members() > 1)
            return out + "<more than one child>";
    }
    return out;
}

// A fixture tree: container > folder f1 > process p1 > activity a1, and container > folder f2.
class CoreObjectTree : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, and each `add` needs its parent
    // finished: the container before F1, F1 before P1, P1 before A1.
    ObjectContainer container{some_document};
    CoreObject* f1 = add(&container, "ct_folder", "F1", "ct_folder_node");
    CoreObject* p1 = add(f1, "process", "P1", "process_node");
    CoreObject* a1 = add(p1, "ct_activity", "A1", "activity_node");
    CoreObject* f2 = add(&container, "ct_folder", "F2", "ct_folder_node");
};

TEST_F(CoreObjectTree, ContextChainsHaveOneLevelPerCoreObjectBelowTheContainer)
{
    const struct
    {
        const char* label;
        CoreObject* object;
        // The empty text wanted for the container means that `make_context` returned null: a
        // single bare context level would already print as "//".
        const char* want;
    } cases[] = {
        {"directly under the container", f1, "ct_folder/ct_folder_node/F1"},
        {"two levels down", p1, "ct_folder/ct_folder_node/F1 > process/process_node/P1"},
        {"three levels down", a1,
         "ct_folder/ct_folder_node/F1 > process/process_node/P1 > ct_activity/activity_node/A1"},
        {"the container itself", &container, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each call builds a new chain that belongs to the caller.
        std::unique_ptr<sElement> chain(c.object->make_context());
        EXPECT_EQ(levels(chain.get()), c.want);
    }
}

TEST_F(CoreObjectTree, ContextChainSkipsPlainElementsBetweenCoreObjects)
{
    // The group is an sElement but no CoreObject. L1 is its child, yet the chain goes straight
    // from F1 to L1 and has two levels, not three.
    auto* plain = new sElement(sType("ct_group"));
    ASSERT_EQ(f1->insert(plain), 0);
    CoreObject* inner = add(plain, "ct_leaf", "L1");
    std::unique_ptr<sElement> chain(inner->make_context());
    EXPECT_EQ(levels(chain.get()), "ct_folder/ct_folder_node/F1 > ct_leaf//L1");
}

TEST_F(CoreObjectTree, ResolveContextFindsWhatAChainNamesAndNothingElse)
{
    // The chains are separate trees, so changing the id or type in one below affects neither the
    // others nor the objects they were made from.
    std::unique_ptr<sElement> to_a1(a1->make_context());
    std::unique_ptr<sElement> to_f2(f2->make_context());
    // The chain of A1 with its second level naming an id that does not exist.
    std::unique_ptr<sElement> broken(a1->make_context());
    set(broken->get_member(0), keys::id, "P9");
    // The chain of P1 with the type of its first level changed.
    std::unique_ptr<sElement> wrong_type(p1->make_context());
    set(wrong_type.get(), keys::type, "process");

    // A chain resolves completely or to null: with P9 missing below F1 the answer is not F1. Type
    // and id both have to match, so F1 named as a "process" isn't found. The chain starts with a
    // child of the root, which is why the chain of A1 leads nowhere below F2.
    const struct
    {
        const char* label;
        sElement* root;
        sElement* chain;
        sElement* want;
    } cases[] = {
        {"three levels", &container, to_a1.get(), a1},
        {"one level", &container, to_f2.get(), f2},
        {"second level missing", &container, broken.get(), nullptr},
        {"first level of another type", &container, wrong_type.get(), nullptr},
        {"below another root", f2, to_a1.get(), nullptr},
        {"no chain", &container, nullptr, nullptr},
        {"no root", nullptr, to_a1.get(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(resolve_context(c.root, c.chain), c.want);
    }
}

// Counts expand calls; resolving must not load anything.
class CountingObject : public CoreObject
{
public:
    // Counts the call and leaves the work to the base class, so the object otherwise behaves as a
    // plain core object.
    int expand() override
    {
        ++expands;
        return CoreObject::expand();
    }
    int expands = 0;
};

TEST_F(CoreObjectTree, ResolveContextLoadsNothingAndFindsNoUnloadedChild)
{
    // The fixture also has a process P1, but below F1. A search by id through the whole tree would
    // find that one, so the null wanted below also shows that the lookup keeps to the chain's
    // levels.
    auto* lazy = new CountingObject();
    lazy->set_type(sType("ct_folder"));
    set(lazy, keys::id, "LAZY");
    ASSERT_EQ(container.insert(lazy), 0);
    // A chain naming a child that LAZY would only have after loading.
    sElement chain(types::context);
    set(&chain, keys::type, "ct_folder");
    set(&chain, keys::id, "LAZY");
    auto* below = new sElement(types::context);
    set(below, keys::type, "process");
    set(below, keys::id, "P1");
    ASSERT_EQ(chain.insert(below), 0);

    EXPECT_EQ(resolve_context(&container, &chain), nullptr);
    // The null result has to come from LAZY having no such child yet, not from an attempt to load
    // that failed.
    EXPECT_EQ(lazy->expands, 0);
    EXPECT_FALSE(lazy->is_loaded());
}

// Loads a process below itself on its first expansion, as a process-browser folder asks the
// back end for its children.
class LoadingFolder : public CoreObject
{
public:
    int expand() override
    {
        ++expands;
        // The child is made on the first call only; a second expansion would otherwise add another
        // P1. The `loaded` flag is inherited from CoreObject.
        if (!loaded) {
            auto* process = new CoreObject();
            process->set_type(types::process);
            set(process, keys::id, "P1");
            // The insert's answer can be dropped here because a failure shows in the test, where
            // `load_context` would then find nothing.
            static_cast<void>(insert(process));
        }
        loaded = true;
        return get_n_members();
    }
    int expands = 0;
};

TEST_F(CoreObjectTree, LoadContextExpandsUnloadedObjectsOnTheWay)
{
    auto* lazy = new LoadingFolder();
    lazy->set_type(sType("ct_folder"));
    set(lazy, keys::id, "LAZY");
    ASSERT_EQ(container.insert(lazy), 0);
    sElement chain(types::context);
    set(&chain, keys::type, "ct_folder");
    set(&chain, keys::id, "LAZY");
    auto* below = new sElement(types::context);
    set(below, keys::type, "process");
    set(below, keys::id, "P1");
    ASSERT_EQ(chain.insert(below), 0);

    // LAZY has no members at this point. It has to be expanded after the first level has matched
    // and before P1 is looked for.
    sElement* found = load_context(&container, &chain);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->get_parent(), lazy);
    // The second call finds LAZY loaded and returns the same child, so the count stays at 1. From
    // now on `resolve_context` finds it as well, since the child exists.
    EXPECT_EQ(load_context(&container, &chain), found);
    EXPECT_EQ(lazy->expands, 1) << "a loaded object is not expanded again";
    EXPECT_EQ(load_context(&container, &chain), resolve_context(&container, &chain));
}

TEST_F(CoreObjectTree, InsertedObjectsTakeTheDocumentOfTheirParent)
{
    EXPECT_EQ(container.get_document(), some_document);
    // The fixture inserts from the top down, so every parent already had the document when its
    // child arrived. A1 has it from P1, which had it from F1.
    for (CoreObject* object : {f1, p1, a1, f2})
        EXPECT_EQ(object->get_document(), some_document);
    CoreObject loose;
    EXPECT_EQ(loose.get_document(), nullptr);
    auto* moved = new CoreObject();
    // `insert_at` has to pass the document on just as `insert` does.
    ASSERT_EQ(p1->insert_at(moved, 0), 0);
    EXPECT_EQ(moved->get_document(), some_document);
}

// Classes of core objects and of other elements inserted in turn, each many times: every core
// object takes the document, whichever classes came before it, and no other element is taken
// for one: the bytes of an element of another class beyond its sElement stay as they were.
namespace {
// Adds nothing but a dynamic type of its own, so insertion meets a class other than CoreObject
// itself.
struct FolderLike : CoreObject
{
};
struct SessionLike : CoreObject
{
};
// Lies two steps below CoreObject, so comparing with the direct base class would not be enough to
// recognise it.
struct ReportLike : SessionLike
{
};
// Bytes enough to cover wherever a core object keeps its members.
struct Marked : sElement
{
    // A document pointer written as if this were a core object would overwrite some of these
    // bytes, and the test would find a value other than 0x5a.
    Marked() { std::memset(marks, 0x5a, sizeof(marks)); }
    unsigned char marks[sizeof(CoreObject)];
};
struct Extra
{
    virtual ~Extra() = default;
    long extra = 0;
};
// `Extra` comes first and has a virtual destructor, so in the usual layout the CoreObject part
// starts some way into the object. Treating the object's first byte as a CoreObject would miss it.
struct Both : Extra, CoreObject
{
};
} // namespace

TEST(CoreObjectInsertTest, OnlyCoreObjectsTakeTheDocumentWhateverCameBefore)
{
    using Make = sElement* (*)();
    // A lambda converts to `Make` only if it returns exactly `sElement*`, hence the casts. For the
    // class with another base first the cast also moves the pointer to its sElement part.
    const struct
    {
        const char* name;
        Make make;
        bool core;
    } classes[] = {
        {"core object", [] { return static_cast<sElement*>(new CoreObject()); }, true},
        {"folder", [] { return static_cast<sElement*>(new FolderLike()); }, true},
        {"plain element", [] { return new sElement(sType("plain")); }, false},
        {"session", [] { return static_cast<sElement*>(new SessionLike()); }, true},
        {"marked element", [] { return static_cast<sElement*>(new Marked()); }, false},
        {"report", [] { return static_cast<sElement*>(new ReportLike()); }, true},
        {"event", [] { return static_cast<sElement*>(new lxEvent(sType("e"))); }, false},
        {"another base first", [] { return static_cast<sElement*>(new Both()); }, true},
    };
    ObjectContainer container(some_document);
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < int(std::size(classes)) * 3; ++n) {
            // Dividing by 3 gives the same class three times running: n of 0 to 2 is the core
            // object, 3 to 5 the folder. With 8 classes a round makes 24 insertions. Each class
            // thus follows its own kind as well as another, and the second round meets all of them
            // again after they have been seen once.
            const auto& c = classes[n / 3];
            SCOPED_TRACE(c.name);
            sElement* made = c.make();
            ASSERT_EQ(container.insert(made), 0);
            if (c.core)
                EXPECT_EQ(dynamic_cast<CoreObject*>(made)->get_document(), some_document);
            else
                EXPECT_EQ(dynamic_cast<CoreObject*>(made), nullptr);
            // The cast gives null for the other classes, so the bytes are checked just for the
            // marked elements, after the insertion has had its chance to write.
            if (auto* marked = dynamic_cast<Marked*>(made)) {
                for (unsigned char b : marked->marks)
                    ASSERT_EQ(b, 0x5a);
            }
        }
}

TEST(ObjectContainerTest, IsTheServerObjectContainerOfItsDocument)
{
    // The type and the server object mark come from the constructor; nothing else is set here.
    ObjectContainer container(some_document);
    EXPECT_TRUE(container.get_type() == types::object_container);
    EXPECT_EQ(text(&container, keys::server_object), "1");
    EXPECT_EQ(container.get_document(), some_document);
}

TEST_F(CoreObjectTree, PublishedEventsAreStampedAndCarryTheObjectsContext)
{
    // Has to exist before the event is made, since an lxEvent takes its stamp at that moment.
    ActiveDocument active(7);
    EventLog log(p1);
    // The description is handed over by the caller, while stamp and context are added on the way:
    // 7 from the active document, and the two levels F1 and P1 from the place of `p1` in the tree.
    p1->publish_event(types::node_selected_event, keys::description, sValue("picked"));

    ASSERT_EQ(log.events.size(), 1u);
    const auto& seen = log.events[0];
    EXPECT_TRUE(seen.is_lx_event);
    EXPECT_EQ(seen.type, "node_selected_event");
    EXPECT_EQ(seen.publisher, static_cast<sPublisher*>(p1));
    EXPECT_EQ(text(seen.copy.get(), keys::stamp), "7");
    EXPECT_EQ(text(seen.copy.get(), keys::description), "picked");
    EXPECT_EQ(levels(seen.copy->get_member(types::context)),
              "ct_folder/ct_folder_node/F1 > process/process_node/P1");
}

TEST_F(CoreObjectTree, WithoutAnActiveDocumentEventsCarryNoStamp)
{
    EventLog log(f2);
    f2->publish_event(types::node_selected_event);
    ASSERT_EQ(log.events.size(), 1u);
    // The stamp is absent altogether, not empty or 0. The context doesn't depend on an active
    // document and is still there.
    EXPECT_FALSE(log.events[0].copy->has_value(keys::stamp, 1));
    EXPECT_NE(log.events[0].copy->get_member(types::context), nullptr);
}

TEST_F(CoreObjectTree, ActivationEventHasTheObjectsEventTypeTextsAndContext)
{
    set(p1, keys::activation_event_type, "view_process");
    set(p1, keys::description, "Order to cash");
    set(p1, keys::bitmap, "process");
    ActiveDocument active(3);
    EventLog log(p1);

    // The type of the event is read from the object's own `activation_event_type`, so the text
    // "view_process" set above decides what listeners see. Description and bitmap are copied from
    // the object too.
    p1->activate();

    ASSERT_EQ(log.events.size(), 1u);
    const sElement* event = log.events[0].copy.get();
    EXPECT_TRUE(log.events[0].is_lx_event);
    EXPECT_EQ(log.events[0].type, "view_process");
    EXPECT_EQ(text(event, keys::description), "Order to cash");
    EXPECT_EQ(text(event, keys::bitmap), "process");
    EXPECT_EQ(text(event, keys::stamp), "3");
    EXPECT_EQ(levels(event->get_member(types::context)),
              "ct_folder/ct_folder_node/F1 > process/process_node/P1");
}

TEST_F(CoreObjectTree, ShowParentProcessActivatesTheNearestProcessAncestor)
{
    set(p1, keys::activation_event_type, "view_process");
    // Listens at P1, not at A1: the ancestor publishes its own activation, and the object that was
    // asked publishes nothing in its place.
    EventLog at_process(p1);
    EXPECT_TRUE(a1->has_parent_process());
    // P1 is a process itself but has only a folder and the container above it; an object doesn't
    // count as its own parent process.
    EXPECT_FALSE(p1->has_parent_process());
    EXPECT_FALSE(f1->has_parent_process());

    a1->show_parent_process();
    // F1 has no process above it, so this call does nothing and the log still holds the single
    // event that A1 caused.
    f1->show_parent_process();

    ASSERT_EQ(at_process.events.size(), 1u);
    EXPECT_EQ(at_process.events[0].type, "view_process");
}

// Builds its properties on demand, as the browser objects do.
class ObjectWithProperties : public CoreObject
{
public:
    // Returns the kept element if there is one, otherwise builds it and hands it to
    // `keep_properties`. Later calls give the same pointer until `drop_properties` empties the
    // store; after that the next call builds a new element.
    sElement* get_properties() override
    {
        sElement* properties = cached_properties();
        if (!properties) {
            properties = keep_properties(new sElement(types::properties));
            set(properties, keys::caption, "Process");
            auto* row = new sElement(types::property);
            set(row, keys::label, "Owner");
            set(row, keys::value, "Sales");
            EXPECT_EQ(properties->insert(row), 0);
        }
        return properties;
    }
};

TEST(CoreObjectTest, ShowPropertiesWithoutPropertiesPublishesNothing)
{
    CoreObject object;
    EventLog log(&object);
    // The base class has no properties to offer, and without them no event goes out, not even an
    // empty one.
    object.show_properties();
    EXPECT_TRUE(log.events.empty());
}

TEST(CoreObjectTest, ShowPropertiesPublishesAPlainEventWithACopyAndTheHelpId)
{
    // With a document active, the missing stamp below shows that this event is of the plain kind;
    // it isn't missing for want of a document.
    ActiveDocument active(5);
    ObjectWithProperties object;
    set(&object, keys::help_id_properties_dialog, "4711");
    EventLog log(&object);

    object.show_properties();

    ASSERT_EQ(log.events.size(), 1u);
    const auto& seen = log.events[0];
    EXPECT_EQ(seen.type, "view_properties");
    EXPECT_FALSE(seen.is_lx_event);
    EXPECT_FALSE(seen.copy->has_value(keys::stamp, 1));
    const sElement* props = seen.copy->get_member(types::properties);
    ASSERT_NE(props, nullptr);
    // The event carries a copy, so a receiver may keep or change it without touching the object's
    // own properties, and the object may drop those at any time.
    EXPECT_NE(props, object.get_properties());
    EXPECT_EQ(text(props, keys::caption), "Process");
    ASSERT_NE(props->get_member(types::property), nullptr);
    EXPECT_EQ(text(props->get_member(types::property), keys::value), "Sales");
    // The help id travels in a child element of its own beside the properties.
    const sElement* help = seen.copy->get_member(types::show_help_on_object_type);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(text(help, keys::help_id_properties_dialog), "4711");
    EXPECT_EQ(seen.copy->get_member(types::context), nullptr);

    // Dropping the properties doesn't silence the object: the next call asks `get_properties`
    // again, which builds them anew, and a second event follows.
    object.drop_properties();
    object.show_properties(); // rebuilt on demand
    EXPECT_EQ(log.events.size(), 2u);
}

// An object that is given a fetched file's path and properties from outside.
class ObjectWithFile : public ObjectWithProperties
{
public:
    void fetch(const std::string& path) { set_local_file(path); }
    // Looks at the store without filling it. `get_properties` would build the properties and so
    // hide whether any were there.
    sElement* kept() const { return cached_properties(); }
};

TEST(CoreObjectTest, EachObjectKeepsItsOwnFileAndPropertiesAndANewOneInTheSamePlaceHasNone)
{
    ObjectWithFile other;
    other.fetch("/cache/other.gif");
    sElement* others_properties = other.get_properties();

    // Storage that outlives the objects put into it, aligned for them, so two objects can have the
    // same address one after the other. Anything remembered by address and not cleared on
    // destruction would pass from the first to the second.
    alignas(ObjectWithFile) unsigned char place[sizeof(ObjectWithFile)];
    auto* first = new (place) ObjectWithFile();
    first->fetch("/cache/first.gif");
    // A second path replaces the first one.
    first->fetch("/cache/first again.gif");
    sElement* firsts_properties = first->get_properties();
    EXPECT_NE(firsts_properties, others_properties);
    EXPECT_EQ(first->get_properties(), firsts_properties); // kept, not rebuilt
    EXPECT_EQ(first->get_local_file(), "/cache/first again.gif");
    // An object made by placement new has to be destroyed by hand. That must happen before the
    // next one is made in the same bytes, and deleting it would try to free an array on the stack.
    first->~ObjectWithFile();

    // Made where the dead one lay: none of what the dead one held is the new one's.
    auto* second = new (place) ObjectWithFile();
    EXPECT_EQ(second->get_local_file(), "");
    EXPECT_EQ(second->kept(), nullptr);
    second->fetch("/cache/second.gif");
    // Giving the object a file doesn't bring any properties into being; the two are kept
    // independently.
    EXPECT_EQ(second->kept(), nullptr);
    EXPECT_EQ(second->get_local_file(), "/cache/second.gif");
    second->~ObjectWithFile();

    // Neither the changes to the two objects in `place` nor their destruction reached this one,
    // which was alive all the while.
    EXPECT_EQ(other.get_local_file(), "/cache/other.gif");
    EXPECT_EQ(other.get_properties(), others_properties);
    other.drop_properties();
    EXPECT_EQ(other.get_local_file(), "/cache/other.gif");
}

TEST(CoreObjectTest, FreshObjectHasTheBaseState)
{
    CoreObject object;
    EXPECT_FALSE(object.is_loaded());
    EXPECT_FALSE(object.is_fetched());
    EXPECT_EQ(object.get_local_file(), "");
    // An object that was given no order answers -1.
    EXPECT_EQ(object.get_order(), -1);
    EXPECT_EQ(object.get_properties(), nullptr);
    // Nothing is gained by expanding, hence false, yet the object counts as loaded afterwards.
    // Being loaded means that loading was tried, not that there are children.
    EXPECT_FALSE(object.try_expand());
    EXPECT_TRUE(object.is_loaded());
}

TEST(CoreObjectTest, FilterMarksReadAsTheViewFiltersWriteThem)
{
    const struct
    {
        const char* value;
        bool filterable;
        bool filtered;
    } cases[] = {{"1", true, true},
                 {"0", false, false},
                 {"", false, false},
                 {"2", true, false},
                 {nullptr, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        CoreObject object;
        if (c.value) {
            set(&object, sKey("filterable"), c.value);
            set(&object, keys::filtered, c.value);
        }
        EXPECT_EQ(object.is_filterable(), c.filterable);
        EXPECT_EQ(object.is_filtered(), c.filtered);
    }
}

// Records refresh_from_parent, as temporary objects re-read their values there.
class RefreshCounter : public CoreObject
{
public:
    // Counts instead of re-reading anything; the base class isn't called.
    void refresh_from_parent() override { ++refreshes; }
    int refreshes = 0;
};

// An object type whose metamodel declares two temporary children, linked to "url" and "help".
class TemporaryObjects : public ::testing::Test
{
protected:
    // The definitions are stored in the order url, help, role. The tests rely on it when they name
    // them by index and when they compare the order of the children made from them.
    TemporaryObjects()
    {
        set(&meta, keys::id, "meta");
        auto* url = new sElement(types::url);
        set(url, keys::temporary_object, "1");
        set(url, keys::link_name, "url");
        EXPECT_EQ(meta.insert(url), 0);
        auto* help = new sElement(model_help);
        set(help, keys::temporary_object, "1");
        set(help, keys::link_name, "process.help");
        EXPECT_EQ(meta.insert(help), 0);
        // It names a link but lacks the temporary mark, so no child may come from it.
        auto* declared = new sElement(types::role); // no temporary object
        set(declared, keys::link_name, "role.id");
        EXPECT_EQ(meta.insert(declared), 0);

        object.set_type(types::process);
        // The definitions are reached through this link. An object without it gets no temporary
        // children, whatever values it has.
        object.set_post_fallback(&meta);
        set(&object, keys::role_id, "R1");
        // This child has no type and so prints as a lone comma in the lists of types, marking
        // where the ordinary children begin.
        EXPECT_EQ(object.insert(first), 0);
    }

    // Each type is followed by a comma, so "help,url,," reads as help, url and then one child
    // without a type.
    std::string child_types() const
    {
        std::string out;
        for (int i = 0; i < object.get_n_members(); ++i)
            out += std::string(static_cast<const char*>(object.get_member(i)->get_type())) + ",";
        return out;
    }

    // A kind of help, as the metamodel makes them (a type of its own: the vocabulary's types keep
    // no base in these tests).
    sType model_help = [] {
        sType t("ct_model_help");
        EXPECT_EQ(t.set_base(types::help), 0);
        return t;
    }();
    // Declared before `object` and so destroyed after it, because the object's fallback link
    // points here.
    sElement meta{sType("ct_process_meta")};
    CoreObject object;
    CoreObject* first = new CoreObject();
};

TEST_F(TemporaryObjects, SetLinkedValuesCreateTemporaryChildrenInFront)
{
    const struct
    {
        const char* label;
        const char* url;
        const char* help;
        // The children stand in the reverse of the definitions' order, as happens when each new
        // one is put in front of the last: url goes in first, then help before it. Unset means the
        // text is missing, empty or exactly "0"; "00" is a value although its number is zero.
        const char* want;
    } cases[] = {
        {"both set", "http://x", "H1", "help,url,,"},   {"url only", "http://x", nullptr, "url,,"},
        {"zero is unset", "0", "H1", "help,,"},         {"empty is unset", "", "", ","},
        {"double zero is set", "00", nullptr, "url,,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CoreObject subject;
        subject.set_type(types::process);
        subject.set_post_fallback(&meta);
        ASSERT_EQ(subject.insert(new CoreObject()), 0);
        if (c.url)
            set(&subject, keys::url, c.url);
        if (c.help)
            set(&subject, keys::process_help, c.help);

        subject.insert_temporary_objects();

        std::string got;
        for (int i = 0; i < subject.get_n_members(); ++i) {
            const sElement* child = subject.get_member(i);
            got += std::string(static_cast<const char*>(child->get_type())) + ",";
            // The ordinary child has no attributes either, so the fallback link is what tells a
            // made child from it.
            if (child->get_n_attrs() == 0 && child->get_post_fallback()) {
                // A temporary child falls back on its definition, which marks it temporary.
                EXPECT_EQ(text(child, keys::temporary_object), "1");
                EXPECT_NE(dynamic_cast<const CoreObject*>(child), nullptr);
            }
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(TemporaryObjects, TemporaryChildrenAreLinkedToTheirDefinitions)
{
    set(&object, keys::url, "http://x");
    set(&object, keys::process_help, "H1");
    object.insert_temporary_objects();
    ASSERT_EQ(child_types(), "help,url,,");
    // The indexes cross over because the children are in reverse order: child 0 belongs to
    // definition 1 and child 1 to definition 0.
    EXPECT_EQ(object.get_member(0)->get_post_fallback(), meta.get_member(1)); // the model_help
    EXPECT_EQ(object.get_member(1)->get_post_fallback(), meta.get_member(0));
    EXPECT_EQ(object.get_member(0)->get_post_fallback()->get_type(), model_help);
}

TEST_F(TemporaryObjects, ExistingTemporaryChildIsRefreshedNotDuplicated)
{
    // Inserted behind the untyped child, and wanted in that place afterwards: a child that is
    // already there is recognised by its type and not moved to the front.
    auto* existing = new RefreshCounter();
    existing->set_type(types::url);
    ASSERT_EQ(object.insert(existing), 0);
    set(&object, keys::url, "http://x");

    object.insert_temporary_objects();
    // Calling again must not add a second url child. Each call refreshes the present one, which
    // makes two refreshes.
    object.insert_temporary_objects();

    EXPECT_EQ(child_types(), ",url,");
    EXPECT_EQ(existing->refreshes, 2);
}

TEST_F(TemporaryObjects, UnsetValueLeavesAnExistingTemporaryChild)
{
    auto* existing = new RefreshCounter();
    existing->set_type(types::url);
    ASSERT_EQ(object.insert(existing), 0);
    set(&object, keys::url, "0");
    object.insert_temporary_objects();
    EXPECT_EQ(child_types(), ",url,");
    // An unset value means that nothing is done for this definition: the child is neither removed
    // nor told to re-read its values.
    EXPECT_EQ(existing->refreshes, 0);
}

TEST_F(TemporaryObjects, TemporaryObjectsAndObjectsWithoutMetaGetNone)
{
    set(&object, keys::url, "http://x");
    CoreObject without_meta;
    set(&without_meta, keys::url, "http://x");
    // The url is set, but there is no definition that would turn it into a child.
    without_meta.insert_temporary_objects();
    EXPECT_EQ(without_meta.get_n_members(), 0);

    set(&object, keys::temporary_object, "1");
    // The same object with the same url would get a url child, were it not marked as temporary
    // itself.
    object.insert_temporary_objects();
    EXPECT_EQ(child_types(), ",");
}

} // namespace
