// The process-browser objects in a record's object tree, asking the stand-in's process-model
// library: what each query is asked with, what the answers make of the objects, and that a query
// that failed or was skipped leaves the object to be asked again.
#include <support/PmxRecordFixture.h>
#include <support/StatusPaneRecorder.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/DocumentStamper.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <document/DocumentLinks.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/aStarter.h>
#include <document/pxbApplicationObject.h>
#include <document/pxbFileBasedObject.h>
#include <document/pxbFolderObject.h>
#include <document/pxbHelpObject.h>
#include <document/pxbProcessObject.h>
#include <document/pxbSubApplications.h>
#include <document/pxbUrlObject.h>
#include <model/status/BrowserControl.h>
#include <model/status/UserNotice.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Only the date: the record's other answers are not asked for here.
class DateLinks : public DocumentLinks
{
public:
    int get_company() override { return 100; }
    int change_company(int c) override { return c; }
    std::string get_company_description(int) override { return "Tevo"; }
    std::string get_tdnp_server() override { return {}; }
    std::string get_user_name(const std::string& id) override { return id; }
    int get_current_date() override { return date; }
    void set_lenient() override {}
    // A day number in the same unit as an object's change.date, so the two can be subtracted
    // directly. A test sets it before the record reads it.
    int date = 0;
};

// Sees what an object publishes.
class Seen : public sSubscriber
{
public:
    // Subscribes with an empty type instead of a named one, and the tests receive several
    // different event types through it. Create it just before the step under test, so that events
    // from the setup are not counted.
    explicit Seen(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        types.push_back(static_cast<const char*>(event.getType()));
        // The event belongs to its publisher, so its attributes and members are copied for reading
        // after the call has returned. Both vectors grow together: types[i] and copies[i] describe
        // the same event.
        copies.push_back(std::make_unique<sElement>(event));
    }
    std::vector<std::string> types;
    std::vector<std::unique_ptr<sElement>> copies;
};

std::string text(const sAttributes* a, const char* key)
{
    return a ? a->get_value(sKey(key)).get_string() : "<none>";
}

void set(sAttributes* a, const char* key, const char* value)
{
    static_cast<void>(a->set_value(sKey(key), sValue(value)));
}

// Builds the smallest tree the queries need, container > user > pxb_folder > role, on a record
// with a back-end link and dataset settings. The tests hang their own processes and applications
// below the role.
class pxbObjectTest : public PmxRecordFixture<>
{
protected:
    void SetUp() override
    {
        PmxRecordFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // check for it before it touches the record.
        if (HasFatalFailure())
            return;
        // The objects reach the back end through the record's link. With a null link they send no
        // query and stay unloaded.
        record->set_tevo_link(&link);
        // These values come back in the general group of the properties and in the status panes,
        // for example "M1 : Main model" from model and model.description.
        sElement* dataset = record->get_settings(types::sct, {types::pmx, types::dataset});
        set(dataset, "company.description", "Tevo Ltd");
        set(dataset, "model", "M1");
        set(dataset, "model.description", "Main model");
        set(dataset, "system", "host1");
        // Built from the top down, because make links an object at once and a child is linked
        // through the parent it already has.
        user = make(record->get_container(), "user");
        set(user, "id", "1");
        set(user, "description", "Jane Doe");
        folder = make(user, "pxb_folder");
        role = make(folder, "role");
        set(role, "id", "R1");
    }
    // A core object of the type made by the factory, inserted and linked to the metamodel.
    CoreObject* make(sElement* parent, const char* type)
    {
        auto* object =
            dynamic_cast<CoreObject*>(get_core_object_factory().create_element(sType(type)));
        // Expectations instead of assertions: gtest's fatal ASSERT macros need a function
        // returning void, and this one returns the object.
        EXPECT_NE(object, nullptr);
        // Zero means the insertion worked and is not a position: a second child of the same parent
        // gives 0 too. From here on the tree owns the object.
        EXPECT_EQ(parent->insert(object), 0);
        // An object directly in the container starts from the metamodel's root. A deeper one gets
        // null and depends on its parent's definition, so the parent must have been made by an
        // earlier call. The comparison uses the current record, which matters to a test that
        // builds a tree in another document.
        RecursiveMetaLinker linker(
            parent == record->get_container() ? ObjectCore::instance().get_metamodel() : nullptr);
        object->apply(linker);
        return object;
    }
    void fixture(const std::string& name, const std::string& content) const
    {
        // The name is the called function, a slash and the id asked with, as in
        // "getpxbnodes/R1.txt". A file below "errors/" named after the function makes that call
        // fail instead.
        write_fixture(lxLink_PMX::library, name, content);
    }
    // The call texts of the process-model library, in order.
    std::vector<std::string> calls() const { return call_texts(lxLink_PMX::library); }
    static bool has(const std::string& call, const std::string& part)
    {
        return call.find(part) != std::string::npos;
    }

    // Raw pointers into the tree: destroying a parent would leave the ones below it dangling.
    CoreObject* user = nullptr; // owned by the record's container
    CoreObject* folder = nullptr;
    CoreObject* role = nullptr;
};

// The setting is reduced to "0" or "1" before it goes out: empty counts as "0", and a word such as
// "yes" counts as "1".
TEST_F(pxbObjectTest, ARoleTakesMainFromTheSettingsBeforeItAsks)
{
    const struct
    {
        const char* setting;
        const char* main;
    } cases[] = {{"0", "0"}, {"", "0"}, {"1", "1"}, {"yes", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        set(record->get_settings(types::gct, {types::pmx, types::process}), "main", c.setting);
        // A new role for each case, since the value is taken over when a role expands and a used
        // role would already carry the previous one.
        CoreObject* fresh = make(folder, "role");
        set(fresh, "id", "R9");
        static_cast<void>(fresh->expand());
        EXPECT_EQ(text(fresh, "main"), c.main);
        // Calls pile up over the cases, so the last one belongs to this role. The XML travels
        // inside a quoted argument, which is why its own quotes appear doubled in the expected
        // text.
        EXPECT_TRUE(
            has(calls().back(), std::string("<atr name=\"\"main\"\">") + c.main + "</atr>"));
        static_cast<void>(folder->destroy(fresh));
    }
}

TEST_F(pxbObjectTest, ExpandingLoadsOnlyWhenTheBackEndAnswered)
{
    // First the call fails: nothing is loaded and the next expansion asks again.
    fixture("errors/getpxbnodes.txt", "-42\nrepository locked");
    // Both files are in place from the start. The error file wins while it exists, so removing it
    // is enough to turn the same query from a failure into an answer.
    fixture("getpxbnodes/R1.txt", "<role><process><atr name=\"id\">P1</atr></process></role>");
    Seen seen(role);
    // A failed query returns 0 members, leaves the object unloaded and publishes nothing. The
    // unloaded state is what lets the next expansion ask again.
    EXPECT_EQ(role->expand(), 0);
    EXPECT_FALSE(role->is_loaded());
    EXPECT_TRUE(seen.types.empty());
    std::filesystem::remove(top + "/backend/fixtures/oabrtlindral/errors/getpxbnodes.txt");
    EXPECT_EQ(role->expand(), 1);
    EXPECT_TRUE(role->is_loaded());
    // One call that failed and one that was answered.
    EXPECT_EQ(calls().size(), 2u);
    auto* process = dynamic_cast<pxbProcessObject*>(role->get_member(0));
    ASSERT_NE(process, nullptr);
    // Objects from an answer are marked with server_object, and the process also takes its role's
    // id, R1, which the answer did not contain.
    EXPECT_EQ(text(process, "server_object"), "1");
    EXPECT_EQ(text(process, "role.id"), "R1");
    EXPECT_EQ(seen.types, std::vector<std::string>{"synchronize_nodes_event"});
    // Loaded: asked no more.
    EXPECT_EQ(role->expand(), 1);
    // A loaded role still returns its member count, 1, but takes it from the tree, so the number
    // of calls stays at 2.
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(pxbObjectTest, WithoutAConnectionNothingIsLoaded)
{
    record->set_tevo_link(nullptr);
    for (const char* type : {"role", "process", "pxb_folder"}) {
        SCOPED_TRACE(type);
        // The folder already exists from SetUp. The other two types are made below the role, so
        // that each has a proper place in the tree.
        CoreObject* object = std::string(type) == "pxb_folder" ? folder : make(role, type);
        static_cast<void>(object->expand());
        EXPECT_FALSE(object->is_loaded());
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(pxbObjectTest, SupportApplicationsAreAskedForOnlyWhenTheApplicationHasThem)
{
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    CoreObject* without = make(process, "application");
    set(without, "id", "A0");
    set(without, "has.support.app", "0");
    // Zero members here does not mean failure: with has.support.app at "0" there is nothing to
    // ask, so the application counts as loaded without a call. After a failed query it would be
    // unloaded.
    EXPECT_EQ(without->expand(), 0);
    EXPECT_TRUE(without->is_loaded());
    EXPECT_TRUE(calls().empty());

    fixture("GetSupportApplication/A1.txt",
            "<application><support_app><atr name=\"id\">S1</atr></support_app></application>");
    CoreObject* with = make(process, "application");
    set(with, "id", "A1");
    set(with, "has.support.app", "1");
    Seen seen(with);
    EXPECT_EQ(with->expand(), 1);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_TRUE(has(calls()[0], "GetSupportApplication("));
    // The application was given only its own id. The process id in the request comes from the
    // parent process.
    EXPECT_TRUE(has(calls()[0], "<atr name=\"\"process.id\"\">P1</atr>"));
    EXPECT_EQ(text(with->get_member(0), "server_object"), "1");
    EXPECT_EQ(seen.types, std::vector<std::string>{"synchronize_nodes_event"});
}

TEST_F(pxbObjectTest, TheFolderAsksAboutTheUserAndTakesItsRoles)
{
    CoreObject* browser = make(user, "pxb_folder");
    // Fills in the folder's own attributes: a fixed description, and the id of the user above it,
    // "1".
    browser->sync_in();
    EXPECT_EQ(text(browser, "description"), "Tevo Process Browser");
    EXPECT_EQ(text(browser, "id"), "1");
    // The answer is filed under the login name jdoe and not under the folder's id "1", because the
    // request about a user carries the login name.
    fixture("getpxbnodes/jdoe.txt", "<user><role><atr name=\"id\">R1</atr></role>"
                                    "<role><atr name=\"id\">R2</atr></role></user>");
    Seen seen(browser);
    // Two roles in the answer give two members, but the whole load is announced by a single event.
    EXPECT_EQ(browser->expand(), 2);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_TRUE(has(calls()[0], "getpxbnodes(") &&
                has(calls()[0], "<user><atr name=\"\"id\"\">jdoe"));
    ASSERT_EQ(browser->get_n_members(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* r = dynamic_cast<pxbObject*>(browser->get_member(i));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(text(r, "server_object"), "1");
        EXPECT_EQ(r->get_document(), record);
        // Linked below the folder's definition.
        EXPECT_EQ(text(r, "node_type"), "role_node");
    }
    // The members keep the order of the answer: R1 first, then R2.
    EXPECT_EQ(text(browser->get_member(1), "id"), "R2");
    EXPECT_FALSE(text(browser, "pxb_nodes_file").empty());
    EXPECT_EQ(seen.types, std::vector<std::string>{"synchronize_nodes_event"});
}

TEST_F(pxbObjectTest, ANestedProcessAsksForItsDiagramUnderItsNestedId)
{
    CoreObject* outer = make(role, "process");
    set(outer, "id", "P1");
    // A process inside another process has two ids: P2 as a node of the tree and N7 for the
    // diagram it refers to. The request must use N7, while the object's own id has to read P2
    // again afterwards, whether the fetch worked or not.
    auto* inner = dynamic_cast<pxbProcessObject*>(make(outer, "process"));
    ASSERT_NE(inner, nullptr);
    set(inner, "id", "P2");
    set(inner, "nested.proc.id", "N7");
    // No diagram yet: the back end writes no file, and nothing is kept.
    EXPECT_FALSE(inner->fetch_diagram());
    // Without a file, neither the flag nor the path is set, so a later call tries again.
    EXPECT_FALSE(inner->is_fetched());
    EXPECT_EQ(text(inner, "pathname"), "");
    EXPECT_EQ(text(inner, "id"), "P2");

    fixture("GetProcessDiagram/N7.tpd", "<business_process_diagram/>");
    EXPECT_TRUE(inner->fetch_diagram());
    EXPECT_TRUE(inner->is_fetched());
    EXPECT_EQ(text(inner, "id"), "P2");
    const std::string path = text(inner, "pathname");
    EXPECT_EQ(inner->get_local_file(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(calls().size(), 2u);
    // Index 1, because the first attempt without a diagram was also a call.
    EXPECT_TRUE(has(calls()[1], "<atr name=\"\"id\"\">N7</atr>"));
    // Already fetched: false at once, without a query; the path stays.
    EXPECT_FALSE(inner->fetch_diagram());
    // False from fetch_diagram can mean that nothing new was fetched, so a caller that wants to
    // know whether a diagram is there must ask is_fetched. Here the count stays at 2 and the path
    // is unchanged.
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(text(inner, "pathname"), path);
    EXPECT_TRUE(inner->is_fetched());
}

TEST_F(pxbObjectTest, HelpTextsAreFetchedOnceAndNeedTheBrowser)
{
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    set(process, "process.help", "1");
    // The help object does not come from the back end: it is inserted below the process because
    // process.help is "1".
    process->insert_temporary_objects();
    auto* help = dynamic_cast<pxbHelpObject*>(process->get_member(types::help));
    ASSERT_NE(help, nullptr);
    // Takes type and id from the parent process. The help object counts as loaded right after
    // this, since it has no children to ask for.
    help->sync_in();
    EXPECT_TRUE(help->is_loaded());
    EXPECT_EQ(text(help, "type"), "process");
    EXPECT_EQ(text(help, "id"), "P1");
    fixture("GetHelpTexts/P1.txt", "How to run P1");
    Seen seen(help);
    {
        // Replaces the answer to whether the browser is usable until the end of the block. Help is
        // shown in the browser, so this is checked first: the user gets a notice, and no query is
        // sent.
        ScopedService<bool> without(browser_usable(), false);
        help->activate();
    }
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(has(notices[0], "Install version 4.71.1008.3 or newer."));
    {
        ScopedService<bool> with(browser_usable(), true);
        help->activate();
        // The text is already there from the activation, so this returns true without a second
        // call. That differs from fetch_diagram, which returns false when it has nothing left to
        // fetch.
        EXPECT_TRUE(help->fetch_help_text());
    }
    EXPECT_EQ(calls().size(), 1u);
    ASSERT_EQ(seen.types, std::vector<std::string>{"view_help_event"});
    // The event carries the path of the local file, not the text itself.
    EXPECT_EQ(text(seen.copies[0].get(), "pathname"), help->get_local_file());
    EXPECT_TRUE(std::filesystem::exists(help->get_local_file()));
}

TEST_F(pxbObjectTest, AProcessIsRecentlyChangedWithinTheConfiguredDays)
{
    DateLinks dates;
    dates.date = 740000;
    record->set_links(&dates);
    CoreObject* process = make(role, "process");
    // The limit is inclusive: with 7 days and today at 740000, a change on 739993 is recent and
    // one on 739992 is not. Zero or empty days switch the mark off even for a change made today,
    // and a change date of 0 is never recent.
    const struct
    {
        const char* days;
        long changed;
        bool recent;
    } cases[] = {{"0", 740000, false},
                 {"7", 740000 - 7, true},
                 {"7", 740000 - 8, false},
                 {"7", 0, false},
                 {"", 740000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.days) + " " + std::to_string(c.changed));
        set(record->get_settings(types::gct, {types::pmx}), "days", c.days);
        static_cast<void>(process->set_value(sKey("change.date"), sValue(c.changed)));
        EXPECT_EQ(process->is_recently_changed(), c.recent);
    }
    EXPECT_FALSE(role->is_recently_changed());
    // The links object is local to this test while the record lives on into the fixture's
    // teardown, so the record must let go of it here.
    record->set_links(nullptr);
}

TEST_F(pxbObjectTest, PropertiesAreBuiltOnceWithTheGeneralGroupLast)
{
    // The back end's answer: the echo of the request, then the object with its properties.
    fixture("GetProperties/R1.txt",
            "<role><properties><group><atr name=\"label\">Role</atr><property><atr "
            "name=\"label\">Owner</atr><atr name=\"code\">jdoe</atr></property></group><group><atr "
            "name=\"label\">Audit</atr></group></properties></role>");
    sElement* properties = role->get_properties();
    ASSERT_NE(properties, nullptr);
    // The same pointer and still one call: the properties are kept by the object after the first
    // answer.
    EXPECT_EQ(role->get_properties(), properties);
    EXPECT_EQ(calls().size(), 1u);
    // One page per group of the answer, right below the properties, then the general group.
    ASSERT_EQ(properties->get_n_members(), 3);
    ASSERT_NE(properties->get_member(0), nullptr);
    EXPECT_EQ(text(properties->get_member(0), "label"), "Role");
    EXPECT_EQ(text(properties->get_member(0)->get_member(0), "label"), "Owner");
    EXPECT_EQ(text(properties->get_member(0)->get_member(0), "code"), "jdoe");
    EXPECT_EQ(text(properties->get_member(1), "label"), "Audit");
    // The answer has two groups, at 0 and 1, so the general group built on the client side lands
    // at index 2.
    sElement* general = properties->get_member(2);
    EXPECT_EQ(text(general, "label"), "General");
    // The rows come from the settings, not from the answer: "host1" is the dataset's system, and
    // the company's description is "Tevo Ltd". A value that is not set still gets its row, with
    // empty texts, so there are six rows in fixed order.
    const struct
    {
        const char* label;
        const char* code;
        const char* description;
    } rows[] = {
        {"Host Name", "host1", ""},    {"User Name", "jdoe", ""}, {"Company", "100", "Tevo Ltd"},
        {"Model", "M1", "Main model"}, {"Version", "", ""},       {"Optimization Phase", "", ""}};
    ASSERT_EQ(general->get_n_members(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(text(general->get_member(i), "label"), rows[i].label);
        EXPECT_EQ(text(general->get_member(i), "code"), rows[i].code);
        EXPECT_EQ(text(general->get_member(i), "description"), rows[i].description);
    }
}

TEST_F(pxbObjectTest, TheFolderTakesTheUsersNameFromTheFirstRowOfItsProperties)
{
    CoreObject* browser = make(user, "pxb_folder");
    browser->sync_in();
    fixture("GetProperties/jdoe.txt",
            "<user><properties><group><atr name=\"label\">User</atr><property><atr "
            "name=\"label\">Name</atr><atr name=\"code\">jdoe</atr><atr "
            "name=\"description\">Jane Doe</atr></property></group></properties></user>");
    sElement* properties = browser->get_properties();
    ASSERT_NE(properties, nullptr);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_TRUE(has(calls()[0], "GetProperties(") &&
                has(calls()[0], "<user><atr name=\"\"id\"\">jdoe"));
    EXPECT_EQ(text(properties->get_member(0), "label"), "User");
    // Taken from the description of the first property in the first group. Its code, jdoe, is the
    // login name and would not do as a display name.
    EXPECT_EQ(text(browser, "user_description"), "Jane Doe");
}

TEST_F(pxbObjectTest, RolesAreAskedOnceAndShownAsACopy)
{
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    set(process, "description", "Purchasing");
    fixture("GetRoles/P1.txt", "<roles><role><atr name=\"id\">R1</atr></role>"
                               "<role><atr name=\"id\">R2</atr></role></roles>");
    Seen seen(process);
    process->show_roles();
    // Showing again publishes a second event but uses the roles kept from the first call, so there
    // are two events and one query.
    process->show_roles();
    EXPECT_EQ(calls().size(), 1u);
    ASSERT_EQ(seen.types, (std::vector<std::string>{"view_roles", "view_roles"}));
    sElement* shown = seen.copies[0]->get_member(types::roles);
    ASSERT_NE(shown, nullptr);
    // The caption is the description of the process, added for the dialog; the answer has no such
    // value.
    EXPECT_EQ(text(shown, "caption"), "Purchasing");
    // The roles dialog lists the shown element's members: they are the answered roles.
    std::vector<std::string> listed;
    // Type and id are listed together to prove that the roles sit directly below the shown
    // element, with no further list element between them.
    for (int i = 0; i < shown->get_n_members(); ++i)
        listed.push_back(std::string(static_cast<const char*>(shown->get_member(i)->get_type())) +
                         " " + text(shown->get_member(i), "id"));
    EXPECT_EQ(listed, (std::vector<std::string>{"role R1", "role R2"}));
    // A role has no roles: nothing is shown or asked.
    Seen of_role(role);
    role->show_roles();
    EXPECT_TRUE(of_role.types.empty());
}

TEST_F(pxbObjectTest, IconsAreFetchedOncePerComponentUnderASafeName)
{
    // The company and an underscore precede the component in the file name. A space becomes an
    // underscore, and a slash becomes %2F, so "../x" gives "100_..%2Fx", a single name inside the
    // icon directory and not a path leading out of it.
    const struct
    {
        const char* component;
        const char* fixture; // the stand-in's name for the component
        const char* file;
    } cases[] = {{"Acc Pay", "Acc Pay", "100_Acc_Pay"}, {"../x", ".._x", "100_..%2Fx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        fixture(std::string("GetIcons/") + c.fixture + "16.gif", "GIF89a");
        CoreObject* application = make(role, "application");
        set(application, "component", c.component);
        auto* browser = dynamic_cast<pxbObject*>(folder);
        // Any process-browser object can do the fetching; the directory and file name are written
        // to the application passed in, not to the folder.
        browser->fetch_icons(application);
        const std::string folder_path = record->get_cache_directory("component_icons_directory");
        EXPECT_EQ(text(application, "directory"), folder_path);
        EXPECT_EQ(text(application, "filename"), c.file);
        // The filename attribute leaves out the ending, so "16.gif" has to be added to reach the
        // file on disk.
        EXPECT_TRUE(std::filesystem::exists(folder_path + "/" + c.file + "16.gif"));
        sElement* icons = record->get_settings(types::gct, {types::pmx, types::component_icons});
        // The settings remember the component under its raw name, with the company in front but
        // nothing replaced. This differs from the file name above.
        EXPECT_EQ(text(icons, c.component), std::string("100_") + c.component);
        // Counted after the first fetch, so the check holds however many calls that fetch needed:
        // the second one must add none.
        const std::size_t asked = calls().size();
        browser->fetch_icons(application);
        EXPECT_EQ(calls().size(), asked);
    }
}

TEST_F(pxbObjectTest, AnApplicationOfASupportApplicationStartsWithItsProcessAndRole)
{
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    set(process, "role.id", "R1");
    // The application sits three levels below the process, and its request gathers ids on the way
    // up: support.app.id S1 from the support application, process.id P1 and role.id R1 from the
    // process.
    CoreObject* activity = make(process, "application");
    CoreObject* support = make(activity, "support_app");
    set(support, "id", "S1");
    CoreObject* application = make(support, "app_by_support_app");
    set(application, "id", "X1");
    auto* starter = dynamic_cast<pxbObject*>(application);
    ASSERT_NE(starter, nullptr);
    EXPECT_TRUE(starter->start_node(application));
    ASSERT_EQ(calls().size(), 1u);
    for (const char* part :
         {"<atr name=\"\"role.id\"\">R1</atr>", "<atr name=\"\"process.id\"\">P1</atr>",
          "<atr name=\"\"support.app.id\"\">S1</atr>"})
        EXPECT_TRUE(has(calls()[0], part)) << part;
    // The same start with a failing back end: the error has to reach the caller as false.
    fixture("errors/startnode.txt", "-42\nnot allowed");
    EXPECT_FALSE(starter->start_node(application));
}

TEST_F(pxbObjectTest, TheStarterStartsAProcessModelApplicationInTheBackEnd)
{
    aStarter starter(record);
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    CoreObject* application = make(process, "application");
    set(application, "id", "A1");
    CoreObject* manual = make(process, "manual");
    set(manual, "id", "M1");
    // The manual activity goes first, so if it were started as well, the check for exactly one
    // start would catch it.
    for (CoreObject* object : {manual, application}) {
        lxEvent event(types::start_application);
        // Puts the object into the event as its context, which is how the starter learns what to
        // start.
        object->add_context(&event);
        sPublisher from;
        from.publish(event);
    }
    std::vector<std::string> starts;
    // Other queries may be among the calls, so only the starts are picked out.
    for (const std::string& text : calls())
        if (has(text, "startnode("))
            starts.push_back(text);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(has(starts[0], "<atr name=\"\"id\"\">A1</atr>"));
}

TEST_F(pxbObjectTest, EachRecordsStarterStartsTheApplicationOfItsOwnRecord)
{
    // A second document, not the active one, with the same tree down to its own application.
    static char second_document;
    // The address of a static char serves as the key for the second document. Being static, it is
    // distinct from other objects and stays valid after the test body ends.
    OC_Document* second =
        ObjectCore::instance().create_document(reinterpret_cast<CLindralDoc*>(&second_document));
    ASSERT_NE(second, nullptr);
    // SetUp prepares the first record only, so the second needs its own link, user and company.
    second->set_tevo_link(&link);
    sElement* dataset = second->get_settings(types::sct, {types::pmx, types::dataset});
    set(dataset, "user", "jdoe");
    set(dataset, "company", "100");
    // The two trees share the ids of user, role and process and differ in the application alone. A
    // start in the wrong record therefore shows up as the wrong application id.
    const auto application_of = [this](OC_Document* owner, const char* id) {
        OC_Document* kept = record;
        record = owner; // make links what it inserts below the record's container
        CoreObject* u = make(owner->get_container(), "user");
        set(u, "id", "1");
        CoreObject* r = make(make(u, "pxb_folder"), "role");
        set(r, "id", "R1");
        CoreObject* process = make(r, "process");
        set(process, "id", "P1");
        CoreObject* application = make(process, "application");
        set(application, "id", id);
        // Must be restored before returning, since the rest of the test and the fixture's teardown
        // expect the first record here.
        record = kept;
        return application;
    };
    CoreObject* in_second = application_of(second, "B2");
    CoreObject* first_process = make(role, "process");
    set(first_process, "id", "P1");
    CoreObject* in_first = make(first_process, "application");
    set(in_first, "id", "A1");
    // Both starters listen at the same time, so each event below reaches a situation where either
    // could answer.
    aStarter first_starter(record);
    aStarter second_starter(second);
    const struct
    {
        OC_Document* owner;
        CoreObject* application;
        const char* started;
    } cases[] = {{second, in_second, "B2"}, {record, in_first, "A1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started);
        // Starts from the earlier case are still in the list, so only calls from this index on are
        // examined.
        const std::size_t before = calls().size();
        lxEvent event(types::start_application);
        // The stamp ties the event to its document. Exactly one start is expected, so the other
        // document's starter must leave the event alone.
        DocumentStamper::stamp_with(c.owner, &event);
        c.application->add_context(&event);
        sPublisher from;
        from.publish(event);
        std::vector<std::string> starts;
        for (std::size_t i = before; i < calls().size(); ++i)
            if (has(calls()[i], "startnode("))
                starts.push_back(calls()[i]);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_TRUE(has(starts[0], std::string("<atr name=\"\"id\"\">") + c.started + "</atr>"))
            << starts[0];
    }
}

TEST_F(pxbObjectTest, TemporaryChildrenTakeTheirValuesFromTheirParent)
{
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    CoreObject* application = make(process, "application");
    set(application, "id", "A1");
    set(application, "url", "http://example.test/a1");
    set(application, "has.subapps", "1");
    set(application, "text.code", "T1");
    set(application, "description", "Invoices");
    // Copies the ids of process and role from above and inserts the children that the attributes
    // call for: one for url, one for has.subapps.
    application->sync_in();
    EXPECT_EQ(text(application, "process.id"), "P1");
    EXPECT_EQ(text(application, "role.id"), "R1");
    auto* url = dynamic_cast<pxbUrlObject*>(application->get_member(types::url));
    ASSERT_NE(url, nullptr);
    // The address itself becomes the description of the url object, while its id is that of the
    // application.
    EXPECT_EQ(text(url, "description"), "http://example.test/a1");
    EXPECT_EQ(text(url, "id"), "A1");
    EXPECT_EQ(text(url, "process.id"), "P1");
    auto* subapps =
        dynamic_cast<pxbSubApplications*>(application->get_member(types::subapplications));
    ASSERT_NE(subapps, nullptr);
    // Loaded from the start, so expanding it asks nothing. The sub-applications are queried
    // separately, on the first get_subapplications, and kept after that.
    EXPECT_TRUE(subapps->is_loaded());
    EXPECT_EQ(text(subapps, "description"), "Invoices");
    fixture("GetSubapplications/A1.txt",
            "<subapplications><subapplication><atr name=\"id\">SA</atr></subapplication>"
            "</subapplications>");
    sElement* list = subapps->get_subapplications();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(subapps->get_subapplications(), list);
    EXPECT_EQ(calls().size(), 1u);
    // The sub-applications themselves are the list's members.
    ASSERT_EQ(list->get_n_members(), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(list->get_member(0)->get_type())),
              "subapplication");
    EXPECT_EQ(text(list->get_member(0), "id"), "SA");

    Seen seen(url);
    {
        ScopedService<bool> with(browser_usable(), true);
        url->activate();
    }
    ASSERT_EQ(seen.types, std::vector<std::string>{"open_url"});
    EXPECT_EQ(text(seen.copies[0].get(), "url"), "http://example.test/a1");
}

TEST_F(pxbObjectTest, ActivationEventsCarryWhatTheirStarterNeeds)
{
    CoreObject* process = make(role, "process");
    CoreObject* file_based = make(process, "file_based");
    set(file_based, "argument", "/opt/tools/run");
    CoreObject* application = make(process, "application");
    set(application, "component", "AP");
    set(application, "activity_code", "AC1");
    // The caller owns the returned event, hence the unique_ptr. It is returned as plain
    // attributes, so reading its type takes a cast to sEvent.
    std::unique_ptr<sAttributes> file_event(file_based->make_activation_event());
    EXPECT_EQ(text(file_event.get(), "argument"), "/opt/tools/run");
    EXPECT_EQ(static_cast<const char*>(dynamic_cast<sEvent*>(file_event.get())->getType()),
              std::string("start_file_based_activity"));
    std::unique_ptr<sAttributes> app_event(application->make_activation_event());
    EXPECT_EQ(text(app_event.get(), "component"), "AP");
    EXPECT_EQ(text(app_event.get(), "activity_code"), "AC1");
}

TEST_F(pxbObjectTest, TheStatusPanesShowTheCompanyTheModelAndTheObject)
{
    CoreObject* process = make(role, "process");
    set(process, "id", "P1");
    CoreObject* nested = make(process, "process");
    set(nested, "id", "P2");
    set(nested, "nested.proc.id", "N2");
    CoreObject* application = make(process, "application");
    set(application, "id", "A1");
    set(application, "activity_code", "AC-1");
    CoreObject* manual = make(process, "manual");
    set(manual, "id", "M1");
    // The identity is not always the id: the nested process shows N2 instead of P2, the
    // application its activity code instead of A1, and the manual activity shows nothing although
    // its id is M1.
    const struct
    {
        CoreObject* object;
        const char* identity;
    } cases[] = {
        {role, "R1"}, {process, "P1"}, {nested, "N2"}, {application, "AC-1"}, {manual, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        // A new recorder for each case, so that the texts compared come from one show_status call.
        StatusPaneRecorder panes;
        c.object->show_status();
        std::vector<std::pair<int, std::string>> want = {
            {39151, "100 : Tevo Ltd"}, {39149, "M1 : Main model"}, {39147, c.identity}};
        // An application writes the last pane twice, first empty and then with its code. Inserting
        // at index 2 puts the empty text before {39147, "AC-1"}, and the comparison checks that
        // order too.
        if (c.object == application)
            want.insert(want.begin() + 2, {39147, ""});
        EXPECT_EQ(panes.texts, want);
    }
}

TEST_F(pxbObjectTest, TheFactoryMakesTheProcessBrowserClasses)
{
    sElementFactory& factory = get_core_object_factory();
    // The factory hands over a new element, which the unique_ptr frees. In the one-line checks the
    // temporary lives until the end of the full expression, long enough for the cast.
    const auto made = [&](const char* type) {
        return std::unique_ptr<sElement>(factory.create_element(sType(type)));
    };
    EXPECT_NE(dynamic_cast<pxbFolderObject*>(made("pxb_folder").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbProcessObject*>(made("process").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbApplicationObject*>(made("application").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbApplicationObject*>(made("app_by_support_app").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbFileBasedObject*>(made("file_based").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbHelpObject*>(made("model_help").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbUrlObject*>(made("url").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbUrlObject*>(made("process_url").get()), nullptr);
    EXPECT_NE(dynamic_cast<pxbSubApplications*>(made("subapplications").get()), nullptr);
    // These types have no class of their own to test for, so the checks fix their level:
    // authorised objects, but not processes.
    for (const char* type : {"manual", "subapplication"}) {
        auto object = made(type);
        EXPECT_NE(dynamic_cast<pxbAuthorizedObject*>(object.get()), nullptr) << type;
        EXPECT_EQ(dynamic_cast<pxbProcessObject*>(object.get()), nullptr) << type;
    }
    // One level lower: process-browser objects without authorisation in their class.
    for (const char* type : {"role", "support_app"}) {
        auto object = made(type);
        EXPECT_NE(dynamic_cast<pxbObject*>(object.get()), nullptr) << type;
        EXPECT_EQ(dynamic_cast<pxbAuthorizedObject*>(object.get()), nullptr) << type;
    }
    // Made by the same factory, yet outside the process-browser classes.
    EXPECT_EQ(dynamic_cast<pxbObject*>(made("erp_folder").get()), nullptr);
}

// Every core object the metamodel defines is authorised, so that the menus offer a shortcut to
// it; the diagram's own marks and objects made for a diagram alone withhold it.
TEST_F(pxbObjectTest, CoreObjectsAreAuthorisedByTheMetamodel)
{
    CoreObject* process = make(role, "process");
    CoreObject* erp_root = make(user, "erp_root");
    // The process and the ERP root are made beforehand because other entries need them as parents.
    // The rest are made inside the table, each below a parent already linked to the metamodel,
    // from which the authorisation comes.
    const struct
    {
        const char* label;
        CoreObject* object;
    } cases[] = {
        {"user", user},
        {"folder", folder},
        {"role", role},
        {"process", process},
        {"manual", make(process, "manual")},
        {"process url", make(process, "process_url")},
        {"file based", make(process, "file_based")},
        {"ERP root", erp_root},
        {"ERP folder", make(erp_root, "erp_folder")},
        {"ERP session", make(erp_root, "erp_session")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(static_cast<long>(c.object->get_value(sKey("is_authorized"))), 1);
    }
}

} // namespace
