// A process's diagram from the back end to the document: the process asks the stand-in, which
// answers from the demo's process-model fixtures, the record's process document reads the file
// it wrote, and the diagram's symbols and properties are linked to the process's core objects,
// whose help text the application core fetches when a diagram object asks for it.
#include <support/PmxRecordFixture.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/pxbHelpObject.h>
#include <document/pxbProcessObject.h>
#include <document/pxbSubApplications.h>
#include <model/process/ProcessDoc.h>
#include <model/process/lxObject.h>
#include <model/status/UserNotice.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Whatever is published with the type, from anywhere.
class Published : public sSubscriber
{
public:
    // The null publisher leaves the source open, so the test need not know which object sends the
    // event.
    explicit Published(const sType& type) { subscribe(type, nullptr); }
    // Keeps its own copy of each event, because the tests read the pathname after the publishing
    // call has returned, when the event itself may be gone.
    void process(sEvent& event) override { copies.push_back(std::make_unique<sElement>(event)); }
    std::vector<std::unique_ptr<sElement>> copies;
};

std::string text(const sAttributes* a, const char* key)
{
    return a ? a->get_value(sKey(key)).get_string() : "<none>";
}

// Depth first, each member before its own members and without the starting element: a root holding
// A (with child a1) and B gives A, a1, B. The pointers stay owned by the tree and are good only as
// long as it is.
void collect(sElement* from, std::vector<sElement*>& into)
{
    for (int i = 0; i < from->get_n_members(); ++i) {
        into.push_back(from->get_member(i));
        collect(from->get_member(i), into);
    }
}

// User "jdoe" of company 100 with its roles and role Purchasing (R100) expanded, all from the
// stand-in's demo fixtures.
class pxbProcessObjectTest : public PmxRecordFixture<>
{
protected:
    void SetUp() override
    {
        PmxRecordFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The answers have to be in the work directory before the first expand() below asks the
        // back end for children.
        std::filesystem::copy(LINDRAL_DEMO_PMX_FIXTURES, top + "/backend/fixtures/oabrtlindral",
                              std::filesystem::copy_options::recursive);
        // The record is made active and given its link before the first object exists, since
        // make() uses the metamodel and the expands need a back end to ask.
        ObjectCore::instance().set_active_document(record);
        record->set_tevo_link(&link);
        CoreObject* user = make(record->get_container(), "user");
        static_cast<void>(user->set_value(keys::id, sValue("jdoe")));
        CoreObject* folder = make(user, "pxb_folder");
        folder->expand();
        // A dynamic_cast of null is null, so a missing R100 and an object of another class both
        // end in the assertion below. The role can be found only after the folder has been
        // expanded, and P10 likewise only after the role has.
        role = dynamic_cast<CoreObject*>(
            folder->find_member(keys::id, sValue("R100"), types::role, 0));
        ASSERT_NE(role, nullptr);
        role->expand();
        process = dynamic_cast<pxbProcessObject*>(
            role->find_member(keys::id, sValue("P10"), types::process, 0));
        ASSERT_NE(process, nullptr);
    }
    // Creates an object through the factory, inserts it and only then runs the linker over it, so
    // that it is linked in its place in the tree. The parent takes the object over; the caller
    // gets a pointer it must not delete. The checks are EXPECT because the fatal ASSERT forms
    // cannot be used in a function that returns a value.
    CoreObject* make(sElement* parent, const char* type)
    {
        auto* object =
            dynamic_cast<CoreObject*>(get_core_object_factory().create_element(sType(type)));
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(parent->insert(object), 0);
        // An object put straight into the record's container is linked with the metamodel, one
        // further down with null: "user" gets the metamodel, "pxb_folder" under it does not.
        RecursiveMetaLinker linker(
            parent == record->get_container() ? ObjectCore::instance().get_metamodel() : nullptr);
        object->apply(linker);
        return object;
    }
    // Opens the process as the browser does (its children, then its diagram) and has the
    // record's process document show the diagram.
    ProcessDoc* show(pxbProcessObject* shown)
    {
        // Children come first because load() ties the symbols to them. A symbol without a matching
        // child gets a temporary object, as M12 does, so leaving this out would change what the
        // tests see.
        shown->expand();
        EXPECT_TRUE(shown->fetch_diagram());
        // The path is read only after fetch_diagram(), which leaves the place of the written file
        // in the process's own "pathname".
        const std::string path = text(shown, "pathname");
        // The context belongs to this function and is freed when it returns; load() is handed a
        // plain pointer to it.
        std::unique_ptr<sElement> context(shown->make_context());
        ProcessDoc* doc = record->get_process_doc();
        doc->load(path.c_str(), sType("pmx"), context.get());
        return doc;
    }
    // Lists the whole tree below the document's container. A document without a container gives an
    // empty list, which makes find() return null.
    std::vector<sElement*> elements(const ProcessDoc* doc) const
    {
        std::vector<sElement*> all;
        if (doc->get_container())
            collect(doc->get_container(), all);
        return all;
    }
    // Returns the first match in tree order; a null id accepts any element of the type. Null comes
    // back when nothing matches and also when the first match is not an lxObject, as the search
    // does not go on after it.
    lxObject* find(const ProcessDoc* doc, const sType& type, const char* id) const
    {
        for (sElement* e : elements(doc))
            if (e->is_of_type(type) && (!id || text(e, "id") == id))
                return dynamic_cast<lxObject*>(e);
        return nullptr;
    }
    // Counts the journal's calls to the library whose function name contains "GetHelpTexts". The
    // count runs over the whole test, so a step that asks nothing leaves it where it was.
    int help_text_queries() const
    {
        int n = 0;
        for (const BackendJournalEntry& entry : entries("call"))
            if (entry.library == lxLink_PMX::library &&
                entry.function.find("GetHelpTexts") != std::string::npos)
                ++n;
        return n;
    }

    CoreObject* role = nullptr;          // owned by the record's container
    pxbProcessObject* process = nullptr; // owned by the role
};

TEST_F(pxbProcessObjectTest, TheFetchedDiagramIsReadAndLinkedToTheProcessObjects)
{
    ProcessDoc* doc = show(process);
    ASSERT_NE(doc, nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(notices.empty()) << notices.front();
    const std::string path = text(process, "pathname");
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::path(record->get_cache_directory("process_directory")));
    // The written file is compared with the fixture itself, which shows that the diagram's text
    // reaches the disk unchanged.
    EXPECT_EQ(read_file(path),
              read_file(std::string(LINDRAL_DEMO_PMX_FIXTURES) + "/GetProcessDiagram/P10.tpd"));
    ASSERT_NE(doc->get_container(), nullptr);
    ASSERT_EQ(doc->get_container()->get_n_members(), 1);
    EXPECT_EQ(text(doc->get_container()->get_member(0), "filename"), path);

    auto* diagram = dynamic_cast<lxObject*>(doc->find_diagram());
    ASSERT_NE(diagram, nullptr);
    // The diagram as a whole stands for the process, while the symbols inside it stand for the
    // process's children.
    EXPECT_EQ(diagram->get_core_object(), process);
    EXPECT_EQ(text(diagram, "painter"), "diagram_painter");

    // Each symbol stands for the process's child of its type and id, found once the process
    // has loaded its children from the back end.
    const struct
    {
        // All five symbols have the type activity. What tells them apart is the type of their core
        // object and the symbol's category text: F10 pairs "file_based" with "File Based", while
        // A10 and A11 share "application" and "App".
        const char* id;
        const char* type;
        const char* kind;
    } activities[] = {{"M10", "manual", "Manual"},
                      {"A10", "application", "App"},
                      {"P11", "process", "Process"},
                      {"A11", "application", "App"},
                      {"F10", "file_based", "File Based"}};
    for (const auto& a : activities) {
        SCOPED_TRACE(a.id);
        lxObject* symbol = find(doc, types::activity, a.id);
        ASSERT_NE(symbol, nullptr);
        CoreObject* object = symbol->get_core_object();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->get_parent(), process);
        EXPECT_EQ(object->get_type(), sType(a.type));
        EXPECT_EQ(text(object, "id"), a.id);
        // Empty means that the symbol found a child loaded from the back end; a temporary object
        // made for a symbol carries "1" here, as M12 shows below.
        EXPECT_EQ(text(object, "temporary_created_coreobject"), "");
        EXPECT_EQ(text(symbol, "category.description"), a.kind);
        EXPECT_EQ(text(symbol, "painter"), "activity_painter");
        EXPECT_EQ(symbol->get_n_members(types::lx_text), 1) << "its label";
    }
    // The back end lists no object for this one: it gets a temporary one under the process.
    lxObject* filed = find(doc, types::activity, "M12");
    ASSERT_NE(filed, nullptr);
    ASSERT_NE(filed->get_core_object(), nullptr);
    EXPECT_EQ(filed->get_core_object()->get_parent(), process);
    EXPECT_EQ(text(filed->get_core_object(), "temporary_created_coreobject"), "1");
    // The temporary object still leads to its process: the id read through it is that of P10,
    // whose diagram is shown.
    EXPECT_EQ(text(filed->get_core_object(), "process.id"), "P10");

    EXPECT_EQ(text(find(doc, types::control, "C1"), "category.description"), "XOR");
    int transitions = 0;
    for (sElement* e : elements(doc))
        if (e->get_type() == types::transition) {
            ++transitions;
            EXPECT_EQ(text(e, "painter"), "relation_painter");
        }
    // Nine along the flow and one from the trigger activity.
    EXPECT_EQ(transitions, 10);
    EXPECT_EQ(text(find(doc, sType("caption_label"), nullptr), "painter"), "text_painter");
    EXPECT_EQ(text(find(doc, types::lx_annotation, nullptr), "painter"), "annotation_painter");
    sElement* header = doc->find_header();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->get_n_members(), 2);
    EXPECT_EQ(text(header->get_member(0), "key.value"), "Order to Pay");
    EXPECT_EQ(text(header->get_member(1), "key.value"), "Purchasing");
    // The second header line carries row 1, which fits rows counted from zero.
    EXPECT_EQ(text(header->get_member(1), "row"), "1");

    lxObject* help = find(doc, sType("help_text"), nullptr);
    ASSERT_NE(help, nullptr);
    // The help text is tied to a help object under the process, whereas the link symbol checked
    // below has no core object.
    EXPECT_NE(dynamic_cast<pxbHelpObject*>(help->get_core_object()), nullptr);
    EXPECT_EQ(help->get_core_object()->get_parent(), process);
    EXPECT_EQ(find(doc, types::lx_url, nullptr)->get_core_object(), nullptr);
}

TEST_F(pxbProcessObjectTest, ANestedProcessShowsItsOwnDiagramLinkedToItsChildren)
{
    // show() expands just the process it is given, so the outer process must load its children
    // first or P11 would not be found.
    process->expand();
    auto* nested = dynamic_cast<pxbProcessObject*>(
        process->find_member(keys::id, sValue("P11"), types::process, 0));
    ASSERT_NE(nested, nullptr);
    ProcessDoc* doc = show(nested);
    EXPECT_TRUE(notices.empty()) << notices.front();
    auto* diagram = dynamic_cast<lxObject*>(doc->find_diagram());
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(text(diagram, "description"), "Approve Invoice");
    EXPECT_EQ(diagram->get_core_object(), nested);
    lxObject* sign_off = find(doc, types::activity, "M11");
    ASSERT_NE(sign_off, nullptr);
    ASSERT_NE(sign_off->get_core_object(), nullptr);
    // The parent is P11 and not P10, so the symbols are matched against the children of the
    // process whose diagram is shown.
    EXPECT_EQ(sign_off->get_core_object()->get_parent(), nested);
    EXPECT_EQ(text(sign_off->get_core_object(), "temporary_created_coreobject"), "");
}

TEST_F(pxbProcessObjectTest, ADiagramsHelpTextIsFetchedOnceFromTheBackEnd)
{
    ProcessDoc* doc = show(process);
    lxObject* help = find(doc, sType("help_text"), nullptr);
    ASSERT_NE(help, nullptr);
    auto* object = dynamic_cast<pxbHelpObject*>(help->get_core_object());
    ASSERT_NE(object, nullptr);
    // Reading and linking the diagram must not have fetched the text already; otherwise the count
    // of one query below would say nothing about printing.
    ASSERT_FALSE(object->is_fetched());
    // Subscribed before the first print, as each print is expected to add exactly one copy by the
    // time the call returns.
    Published printed(types::print_helptext_event);

    help->print_help_text();
    ASSERT_EQ(printed.copies.size(), 1u);
    const std::string path = text(printed.copies[0].get(), "pathname");
    EXPECT_TRUE(object->is_fetched());
    EXPECT_EQ(path, object->get_local_file());
    EXPECT_EQ(read_file(path),
              read_file(std::string(LINDRAL_DEMO_PMX_FIXTURES) + "/GetHelpTexts/P10.txt"));
    EXPECT_EQ(help_text_queries(), 1);

    // The second print publishes again with the same path, but the number of queries stays at one
    // because the help object already has its file.
    help->print_help_text();
    ASSERT_EQ(printed.copies.size(), 2u);
    EXPECT_EQ(text(printed.copies[1].get(), "pathname"), path);
    EXPECT_EQ(help_text_queries(), 1) << "fetched once";

    // An activity's object is no help object: nothing is asked of the back end for it.
    lxObject* application = find(doc, types::activity, "A10");
    ASSERT_NE(application, nullptr);
    // The print event is still published for such an object, as the third copy, but with an empty
    // pathname.
    application->print_help_text();
    EXPECT_EQ(help_text_queries(), 1);
    ASSERT_EQ(printed.copies.size(), 3u);
    EXPECT_EQ(text(printed.copies[2].get(), "pathname"), "");
}

// "type id-or-label" of each member, as the dialogs list them.
std::vector<std::string> listed(const sElement* element)
{
    std::vector<std::string> out;
    // A null element gives an empty list, so a dialog that was not filled fails the comparison
    // instead of crashing.
    for (int i = 0; element && i < element->get_n_members(); ++i) {
        const sElement* member = element->get_member(i);
        const std::string id = text(member, "id");
        // The label steps in only where the id is empty: a role gives "role R100", while a page
        // without an id gives "group Details".
        out.push_back(std::string(static_cast<const char*>(member->get_type())) + " " +
                      (id.empty() ? text(member, "label") : id));
    }
    return out;
}

TEST_F(pxbProcessObjectTest, TheDemoAnswersFillTheDialogsOfTheProcessBrowser)
{
    // The properties sheet: one page per group, then the general one.
    sElement* properties = process->get_properties();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(listed(properties), (std::vector<std::string>{"group Details", "group General"}));
    EXPECT_EQ(listed(properties->get_member(0)),
              (std::vector<std::string>{"property Owner", "property Version"}));

    // The roles dialog: the roles with their authorisation.
    auto* authorized = dynamic_cast<pxbProcessObject*>(process);
    ASSERT_NE(authorized, nullptr);
    sElement* roles = authorized->get_roles();
    EXPECT_EQ(listed(roles), (std::vector<std::string>{"role R100", "role R200"}));
    EXPECT_EQ(text(roles ? roles->get_member(0) : nullptr, "authorization_desc"), "Full access");

    // The sub-applications dialog of "Enter Invoice".
    process->expand();
    auto* application =
        dynamic_cast<CoreObject*>(process->find_member(keys::id, sValue("A10"), sType(), 0));
    ASSERT_NE(application, nullptr);
    // The sub-applications object is already a member before the application itself is expanded;
    // its list is asked for separately through get_subapplications().
    auto* subapps =
        dynamic_cast<pxbSubApplications*>(application->get_member(types::subapplications));
    ASSERT_NE(subapps, nullptr);
    const sElement* list = subapps->get_subapplications();
    EXPECT_EQ(listed(list),
              (std::vector<std::string>{"subapplication A10-1", "subapplication A10-2"}));
    EXPECT_EQ(text(list ? list->get_member(0) : nullptr, "authorization_desc"), "Full access");

    // Its support application, as a child of the application.
    application->expand();
    // The support application is looked up only after expand(), which loads the application's
    // children.
    EXPECT_NE(application->find_member(keys::id, sValue("S10"), types::support_app, 0), nullptr);
}

} // namespace
