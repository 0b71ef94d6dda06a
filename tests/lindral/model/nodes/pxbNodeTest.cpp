// The process-browser nodes over plain core objects, with the calls into the objects' layer
// answered here: temporary nodes finding their objects, the help and URL nodes' need of the
// browser control, selection events, end nodes, the double-click rule and application icons.
#include "TreeControlRecorder.h"

#include <support/PlatformFixture.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/nodes/cTree.h>
#include <model/nodes/pxbNode.h>
#include <model/nodes/pxbObjectCalls.h>
#include <model/status/BrowserControl.h>
#include <model/status/UserNotice.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void set(sAttributes* a, const sKey& key, const char* value)
{
    static_cast<void>(a->set_value(key, sValue(value)));
}

std::string text(const sAttributes* a, const sKey& key)
{
    return a ? a->get_value(key).get_string() : "<none>";
}

void write(const std::string& path, const std::string& content)
{
    // An ofstream does not create directories, so the missing ones are made first. The stream is a
    // temporary and closes at the end of its statement, so the content is on disk when the
    // function returns.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The objects' layer as far as the nodes ask it: one settings tree, one icons folder, and
// icons that "the back end" writes for the components named in `back_end_icons`.
class Calls : public pxbObjectCalls
{
public:
    std::optional<bool> fetch_diagram(sAttributes*) override { return std::nullopt; }
    // Counts each request, including those it has no answer for. Only the object set as
    // help_object gets true; for others the result is empty, which is different from false.
    std::optional<bool> fetch_help_text(sAttributes* object) override
    {
        ++help_fetched;
        return object == help_object ? std::optional<bool>(true) : std::nullopt;
    }
    void fetch_icons(sAttributes* object) override
    {
        ++icons_fetched;
        const std::string component = text(object, keys::component);
        // A component in the list gets both files and an entry in the settings: for AP these are
        // AP16.gif, AP32.gif and an entry named AP. An unknown component leaves no trace except
        // the raised counter.
        for (const std::string& known : back_end_icons)
            if (known == component) {
                write(folder + "/" + known + "16.gif", "GIF16");
                write(folder + "/" + known + "32.gif", "GIF32");
                set(icons(), sKey(component.c_str()), component.c_str());
            }
    }
    sElement* get_settings(sAttributes*, const sType& kind,
                           std::initializer_list<sType> path) override
    {
        // Object and kind are ignored; the path alone decides. Missing steps are created on the
        // way, so the same path leads to the same element on each call, and notes made there are
        // found again. The result belongs to settings and must not be deleted by the caller.
        sElement* at = &settings;
        for (const sType& type : path) {
            sElement* next = at->get_member(type);
            if (!next) {
                next = new sElement(type);
                static_cast<void>(at->insert(next));
            }
            at = next;
        }
        return at;
    }
    std::string get_cache_directory(sAttributes*, const char*) override { return folder; }

    sElement* icons()
    {
        return get_settings(nullptr, types::gct, {types::pmx, types::component_icons});
    }

    // Lives as long as the fixture, so an icon noted in one pass of a loop is still noted in later
    // ones. The icon tests build on this.
    sElement settings;
    std::string folder;
    std::vector<std::string> back_end_icons;
    sAttributes* help_object = nullptr; // not owned
    int help_fetched = 0;
    int icons_fetched = 0;
};

// The two lists grow together, one entry per event, so equal positions belong to the same event.
// An event without object_selected adds an empty string.
class Seen : public sSubscriber
{
public:
    explicit Seen(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        types.push_back(static_cast<const char*>(event.getType()));
        selected.push_back(text(&event, keys::object_selected));
    }
    std::vector<std::string> types;
    std::vector<std::string> selected;
};

class pxbNodeTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the path of the icons folder is built on top right
        // after it.
        PlatformFixture::SetUp();
        calls.folder = top + "/icons";
        std::filesystem::create_directories(calls.folder);
        // Keeps what was installed before, so that TearDown can put it back.
        previous = pxb_object_calls().install(&calls);
        notice_target().install([this](const std::string& t) { notices.push_back(t); });
        // Replaces the last four characters with .bmp, so AP16.gif gives AP16.bmp in the same
        // folder. The name must therefore end in a three-letter extension. The file is really
        // written, because a later lookup is expected to find it.
        pxbApplication::gif_converter().install([this](const std::string& gif) {
            converted.push_back(gif);
            write(gif.substr(0, gif.size() - 4) + ".bmp", "BM");
            return true;
        });
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. The two functions capture this and the calls are a
        // member, so all three must be gone from the services before the fixture is destroyed.
        pxbApplication::gif_converter().install({});
        notice_target().install({});
        pxb_object_calls().install(previous);
        PlatformFixture::TearDown();
    }
    // Type and object are set before the node goes into its parent. The object may be null, which
    // the tests use for nodes that have to find theirs or do without.
    template <class Node> Node* add(sElement* parent, const sType& type, CoreObject* object)
    {
        auto* node = new Node();
        node->set_type(type);
        node->set_core_object(object);
        EXPECT_EQ(parent->insert(node), 0);
        return node;
    }

    Calls calls;
    pxbObjectCalls* previous = nullptr;
    std::vector<std::string> notices;
    std::vector<std::string> converted;
    cTree tree;
};

TEST_F(pxbNodeTest, ATemporaryNodeFindsItsParentsObjectOfItsKind)
{
    // As the metamodel makes it.
    sType model_help = types::model_help;
    // Works on a local copy of the type. With help as its base, a node asking for model_help is
    // expected to find the parent's help object, though that object has the more general type.
    static_cast<void>(model_help.set_base(types::help));
    CoreObject process;
    process.set_type(types::process);
    auto* url = new CoreObject();
    url->set_type(types::process_url);
    ASSERT_EQ(process.insert(url), 0);
    auto* help = new CoreObject();
    help->set_type(types::help);
    ASSERT_EQ(process.insert(help), 0);
    auto* parent = add<pxbProcess>(tree.get_root(), types::process_node, &process);
    const struct
    {
        const char* object_type;
        CoreObject* found;
    } cases[] = {{"model_help", help}, {"help", help}, {"process_url", url}, {"manual", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object_type);
        auto* node = add<pxbTempNode>(parent, types::help_node, nullptr);
        set(node, keys::object_type, c.object_type);
        // The first call may search among the parent's objects. The second names lxNode's own
        // version and so goes past an override, reading only what was stored. For manual nothing
        // fits, and both give null.
        EXPECT_EQ(node->get_core_object(), c.found);
        // Bound once found.
        EXPECT_EQ(node->lxNode::get_core_object(), c.found);
    }
}

TEST_F(pxbNodeTest, ATemporaryNodeTakesItsTextAndIdFromItsParent)
{
    CoreObject application;
    // The parent's temp_id does not hold an id but the name of the attribute that does: it says
    // activity.id, and that attribute holds A7, which the temporary node takes as its own id.
    auto* parent = add<pxbApplication>(tree.get_root(), types::application_node, &application);
    set(parent, keys::url, "http://example.test/app");
    set(parent, keys::proc_url, "http://example.test/proc");
    set(parent, keys::description, "Invoices");
    set(parent, keys::temp_id, "activity.id");
    set(parent, sKey("activity.id"), "A7");
    // The node's type decides which of the parent's values becomes the text: url, proc_url or, for
    // subapplications_node, the description.
    const struct
    {
        const sType& type;
        const char* description;
    } cases[] = {{types::url_node, "http://example.test/app"},
                 {types::process_url_node, "http://example.test/proc"},
                 {types::subapplications_node, "Invoices"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<const char*>(c.type));
        auto* node = add<pxbTempNode>(parent, c.type, nullptr);
        node->sync_in();
        EXPECT_EQ(text(node, keys::description), c.description);
        EXPECT_EQ(text(node, keys::id), "A7");
        EXPECT_EQ(node->get_text(), c.description);
    }
}

TEST_F(pxbNodeTest, HelpAndUrlNodesNeedTheBrowserAndAnObject)
{
    // No object: nothing at all, with or without the browser.
    auto* bare = add<pxbURL>(tree.get_root(), types::url_node, nullptr);
    // One subscriber for both passes, so the empty list checked afterwards covers the node with
    // and without the browser.
    Seen seen_bare(bare);
    for (bool usable : {false, true}) {
        ScopedService<bool> browser(browser_usable(), usable);
        bare->open();
    }
    EXPECT_TRUE(seen_bare.types.empty());
    EXPECT_TRUE(notices.empty());

    CoreObject url;
    set(&url, keys::activation_event_type, "open_url");
    auto* url_node = add<pxbURL>(tree.get_root(), types::url_node, &url);
    CoreObject help;
    set(&help, keys::activation_event_type, "view_help_event");
    // Makes the fetch succeed for this object; for another one it would come back empty.
    calls.help_object = &help;
    auto* help_node = add<pxbHelp>(tree.get_root(), types::help_node, &help);
    Seen seen_url(url_node);
    Seen seen_help(help_node);
    {
        // Each node gives one notice, which makes two. The help text has not been fetched either,
        // so the browser is checked before the fetch.
        ScopedService<bool> without(browser_usable(), false);
        url_node->open();
        help_node->open();
    }
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(calls.help_fetched, 0);
    EXPECT_TRUE(seen_url.types.empty() && seen_help.types.empty());
    {
        ScopedService<bool> with(browser_usable(), true);
        url_node->open();
        help_node->open();
    }
    // The subscribers have listened since before the attempt without the browser, so a single
    // entry also shows that nothing was published then. The name comes from each object's
    // activation_event_type.
    EXPECT_EQ(seen_url.types, std::vector<std::string>{"open_url"});
    EXPECT_EQ(seen_help.types, std::vector<std::string>{"view_help_event"});
    EXPECT_EQ(calls.help_fetched, 1);
}

TEST_F(pxbNodeTest, ActivitiesAndHelpPublishTheirSelection)
{
    CoreObject object;
    std::vector<pxbNode*> nodes = {
        add<pxbApplication>(tree.get_root(), types::application_node, &object),
        add<pxbManualActivity>(tree.get_root(), types::manual_node, &object),
        add<pxbFileBasedActivity>(tree.get_root(), types::file_based_node, &object),
        add<pxbHelp>(tree.get_root(), types::help_node, &object)};
    for (pxbNode* node : nodes) {
        SCOPED_TRACE(static_cast<const char*>(node->get_type()));
        // Created anew for each node, so each list starts empty and holds the events of one
        // selection.
        Seen seen(node);
        EXPECT_TRUE(node->on_selected());
        // After the node's own selection.
        EXPECT_EQ(seen.types,
                  (std::vector<std::string>{"node_selected_event", "selected_activity"}));
        EXPECT_EQ(seen.selected.back(), "1");
    }
    // A process publishes only the node's own.
    auto* process = add<pxbProcess>(tree.get_root(), types::process_node, &object);
    Seen seen(process);
    static_cast<void>(process->on_selected());
    EXPECT_EQ(seen.types, std::vector<std::string>{"node_selected_event"});
}

TEST_F(pxbNodeTest, OnlyOneSupportApplicationFlagMakesANodeOpenable)
{
    // Only the exact value 1 makes a node openable. The flag is not read as "any number but zero":
    // 2 still gives an end node, as do yes and the empty string.
    const struct
    {
        const char* value;
        bool end;
    } cases[] = {{"1", false}, {"0", true}, {"", true}, {"yes", true}, {"2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CoreObject object;
        set(&object, keys::has_support_app, c.value);
        auto* application = add<pxbApplication>(tree.get_root(), types::application_node, &object);
        auto* manual = add<pxbManualActivity>(tree.get_root(), types::manual_node, &object);
        auto* file_based =
            add<pxbFileBasedActivity>(tree.get_root(), types::file_based_node, nullptr);
        set(file_based, keys::has_support_app, c.value); // no object: the node's own value
        EXPECT_EQ(application->is_end_node(), c.end);
        EXPECT_EQ(manual->is_end_node(), c.end);
        EXPECT_EQ(file_based->is_end_node(), c.end);
        // Removes the nodes before the object they point to goes out of scope at the end of the
        // pass.
        tree.get_root()->destroy_all();
    }
}

TEST_F(pxbNodeTest, ADoubleClickDoesNotCollapseProcessesAndApplications)
{
    CoreObject object;
    std::vector<cTreeNode*> nodes = {
        add<pxbProcess>(tree.get_root(), types::process_node, &object),
        add<pxbApplication>(tree.get_root(), types::application_node, &object)};
    for (cTreeNode* node : nodes) {
        SCOPED_TRACE(static_cast<const char*>(node->get_type()));
        // Stands for the double click that comes before the collapse. The first on_collapsing
        // refuses and uses up the mark; the next one must answer just as cTreeNode's own version
        // does.
        node->set_double_clicked(true);
        EXPECT_FALSE(node->on_collapsing());
        EXPECT_FALSE(node->was_double_clicked());
        EXPECT_EQ(node->on_collapsing(), node->cTreeNode::on_collapsing());
    }
}

TEST_F(pxbNodeTest, AnApplicationShowsItsComponentsIconAsABitmap)
{
    TreeControlRecorder control;
    tree.set_control(&control);
    const struct
    {
        const char* component;
        bool from_back_end;
        const char* bitmap; // in the icons folder; empty: the "bitmap" images
    } cases[] = {{"AP", true, "AP16.bmp"},
                 {"v.gif", true, "v.gif16.bmp"},
                 {"NONE", false, ""},
                 {"", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        converted.clear();
        // Offers the component's icon for this pass and is emptied again where the case says there
        // is none. Settings are not reset, so each case uses a component of its own.
        calls.back_end_icons = {c.component};
        if (!c.from_back_end)
            calls.back_end_icons.clear();
        CoreObject object;
        set(&object, keys::component, c.component);
        auto* node = add<pxbApplication>(tree.get_root(), types::application_node, &object);
        set(node, keys::bitmap, "application");
        node->load_images();
        // The size and extension are added to the whole component name, so v.gif leads to
        // v.gif16.gif and then to v.gif16.bmp. An empty string means that no icon bitmap is
        // expected.
        const std::string want = *c.bitmap ? calls.folder + "/" + c.bitmap : "";
        EXPECT_EQ(text(node, keys::component_bitmap), want);
        EXPECT_EQ(text(&object, keys::component_bitmap), want);
        if (*c.bitmap) {
            // All four states show the same file, although the node also has a "bitmap" value.
            for (int state = 0; state < 4; ++state)
                EXPECT_EQ(node->get_image(state), want) << state;
            // Both sizes converted, the 16-pixel one shown.
            const std::string base = calls.folder + "/" + c.component;
            EXPECT_EQ(converted, (std::vector<std::string>{base + "32.gif", base + "16.gif"}));
        } else {
            EXPECT_TRUE(converted.empty());
        }
        tree.get_root()->destroy_all();
    }
    // An icon noted before is taken without asking, its bitmap made once.
    const int asked = calls.icons_fetched;
    CoreObject again;
    set(&again, keys::component, "AP");
    auto* node = add<pxbApplication>(tree.get_root(), types::application_node, &again);
    converted.clear();
    node->load_images();
    EXPECT_EQ(calls.icons_fetched, asked);
    EXPECT_TRUE(converted.empty());
    EXPECT_EQ(text(node, keys::component_bitmap), calls.folder + "/AP16.bmp");
    // The control is local to the test while the tree belongs to the fixture and lives longer, so
    // it is detached before the control is destroyed.
    tree.set_control(nullptr);
}

TEST_F(pxbNodeTest, AnApplicationWithoutAnIconTriesAgainOnItsNextUpdate)
{
    TreeControlRecorder control;
    tree.set_control(&control);
    CoreObject object;
    set(&object, keys::component, "LATE");
    auto* node = add<pxbApplication>(tree.get_root(), types::application_node, &object);
    // The first update asks once and finds nothing, as back_end_icons is still empty. That failure
    // must not be remembered as an answer.
    node->update(0);
    EXPECT_EQ(calls.icons_fetched, 1);
    EXPECT_EQ(text(node, keys::component_bitmap), "");
    calls.back_end_icons = {"LATE"};
    // Marked as changed before each further update. This one asks again and finds the icon, which
    // raises the count from 1 to 2; the one after it finds the note and leaves the count at 2.
    node->set_changed();
    node->update(0);
    EXPECT_EQ(calls.icons_fetched, 2);
    EXPECT_EQ(text(node, keys::component_bitmap), calls.folder + "/LATE16.bmp");
    // Noted now: no more asking.
    node->set_changed();
    node->update(0);
    EXPECT_EQ(calls.icons_fetched, 2);
    tree.set_control(nullptr);
}

} // namespace
