// The refresher of a document record connected to the back-end stand-in: the ERP menus reload
// with the user's view kept, the start-up options the back end grants add and remove trees, and
// the stored process view is restored. A small mirror stands in for the synchroniser that turns
// new objects into nodes.
#include <support/BackendStandinFixture.h>
#include <support/PromptRecorder.h>
#include <support/RecordFakes.h>
#include <support/TevoTestKit.h>

#include "WorkTreeStandinKit.h"

#include <panes/LindralListView.h>
#include <panes/lxTreeCtrl.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <document/DocumentLinks.h>
#include <document/DocumentRefresherHost.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/erpObject.h>
#include <document/userObject.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/lxRefresher.h>
#include <model/nodes/lxTree.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>

#include <platform/Prompt.h>
#include <platform/RegKey.h>

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The record's cached answers; the user's display name as set.
class Answers : public record_test::CompanySevenAnswers
{
public:
    std::string get_user_name(const std::string&) override { return display_name; }
    // Emptied by a test to make the user node fall back to the user id.
    std::string display_name = "Jane Doe";
};

// The record's host with the workplace document's connection state as set; records the
// freezing and thawing of the panes and the list pane's letting go.
class RefresherHost : public DocumentRefresherHost
{
public:
    int get_connection_state(OC_Document*) override { return state; }
    void freeze_redraw(OC_Document*, bool freeze) override { freezes.push_back(freeze); }
    void forget_list_element(OC_Document*) override { ++list_forgotten; }
    // 2 lets the refreshes through; the offline test sets 0.
    int state = 2;
    // Keeps the flags in the order of the calls, so {true, false} proves a single freeze with its
    // thaw, and an empty list proves that no reload began.
    std::vector<bool> freezes;
    int list_forgotten = 0;
};

// The types of the events of interest, in the order they were published.
class Recorder : public sSubscriber
{
public:
    Recorder()
    {
        // Only these three types are heard, so a test can compare the list exactly without other
        // events getting in.
        for (const sType& type : {types::insert_user_children_event,
                                  types::synchronize_nodes_event, types::clear_process})
            subscribe(type, nullptr);
    }
    void process(sEvent& event) override
    {
        // The type is stored as its name and the stamp at the same index, so the two lists belong
        // together entry by entry.
        seen.push_back(static_cast<const char*>(event.getType()));
        stamps.push_back(static_cast<long>(event.get_value(keys::stamp)));
    }
    std::vector<std::string> seen;
    std::vector<long> stamps;
};

using record_test::some_document;
using Frame = record_test::QuietFrame;

using work_tree_standin::Host;
using work_tree_standin::NodeMirror;
using work_tree_standin::node_of_object;

class lxRefresherStandinTest : public BackendStandinFixture
{
protected:
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        ::setenv("LINDRAL_PROGRAM_DIR", (top + "/install/bin").c_str(), 1);
        const std::filesystem::path metafile = lxPlace("lindral.tvm", "metafile").get_path();
        std::filesystem::create_directories(metafile.parent_path());
        // Without overwrite_existing the copy would fail if the file were already there.
        std::filesystem::copy_file(LINDRAL_METAMODEL_FILE, metafile,
                                   std::filesystem::copy_options::overwrite_existing);
        setting = std::make_unique<LinkSetting>(top);
        install();
        erp.set_host(&host);
        // The finder hands out this fixture's link for any document. It captures this, so it must
        // be taken out again before the fixture dies.
        erpObject::link_finder().install([this](OC_Document*) { return &erp; });
        ObjectCore::frame_link().install(&frame);
        record = ObjectCore::instance().create_document(some_document());
        ASSERT_NE(record, nullptr);
        record->set_links(&answers);
        ASSERT_TRUE(host.connect_back_end());
        record->set_tevo_link(&host.link);
        // The user id that the user node shows when the back end gives no display name.
        static_cast<void>(record->get_settings(types::sct, {types::erp, types::TevoConnection})
                              ->set_value(keys::tevo_user_name, sValue("jdoe")));
        // The menu's code is M100, without the last character: the root node and its menu file are
        // found under that.
        fixture("startup_menu.txt", "M100X");
        // Three folders with one session each, and a separate file for each folder, so that each
        // folder's loading shows up as its own call in the journal.
        fixture("menus/M100.xml", "<MENU><MENU CODE=\"A1\" DESCRIPTION=\"Sales\"/>"
                                  "<MENU CODE=\"A2\" DESCRIPTION=\"Stock\"/>"
                                  "<MENU CODE=\"A3\" DESCRIPTION=\"Books\"/></MENU>");
        fixture("menus/A1.xml", "<MENU><SESSION CODE=\"S1\" DESCRIPTION=\"Orders\"/></MENU>");
        fixture("menus/A2.xml", "<MENU><SESSION CODE=\"S2\" DESCRIPTION=\"Items\"/></MENU>");
        fixture("menus/A3.xml", "<MENU><SESSION CODE=\"S3\" DESCRIPTION=\"Ledger\"/></MENU>");
        window.resize(400, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        // Null if the test or SetUp ended before build_tree. The control lets go of the tree
        // first, then the mirror that points to it is dropped, then the tree, and only then the
        // core with the record.
        if (ctrl)
            ctrl->set_tree(nullptr);
        mirror.reset();
        tree.reset();
        ObjectCore::release();
        // The frame link and the link finder are reached through static functions and refer to
        // members of this fixture, so they must not stay installed for the next test.
        ObjectCore::frame_link().install(nullptr);
        erpObject::link_finder().install({});
        setting.reset();
        ::unsetenv("LINDRAL_PROGRAM_DIR");
        BackendStandinFixture::TearDown();
    }

    // The record builds its work tree with these start-up options stored, shown in the control.
    void build_tree(const char* stored_options)
    {
        // Stored before the tree is attached, because the record chooses the trees to build by
        // these options.
        static_cast<void>(
            record->get_settings(types::sct, {types::general, types::user_startup_options})
                ->set_value(keys::user_startup_options, sValue(stored_options)));
        // The window owns the control. A second call makes a new one and leaves the old with the
        // window, so the old one must have been detached from its tree before.
        ctrl = new lxTreeCtrl(&window);
        ctrl->resize(400, 400);
        // Qualified, so QWidget's own show runs whatever the control declares under that name.
        ctrl->QWidget::show();
        tree = std::make_unique<lxTree>(some_document());
        // The mirror has to exist before attach_tree, so that the objects the record creates there
        // become nodes.
        mirror = std::make_unique<NodeMirror>(tree.get(), record);
        ctrl->set_tree(tree.get());
        record->attach_tree(tree.get());
        user_node = dynamic_cast<lxNode*>(tree->get_root()->get_member(types::user_node));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(user_node, nullptr);
    }

    std::string stored_options() const
    {
        return record->get_settings(types::sct, {types::general, types::user_startup_options})
            ->get_value(keys::user_startup_options)
            .get_string();
    }

    void fixture(const std::string& name, const std::string& text) const
    {
        write_fixture(lxLink_ERP::library, name, text);
    }

    // How often the back end was asked for the menu file of the code.
    int menu_fetches(const std::string& code) const
    {
        int n = 0;
        // Only calls that begin with the function name and the quoted code count. The closing
        // quote belongs to the prefix, so a code such as A10 is not counted for A1.
        for (const BackendJournalEntry& entry : entries("call"))
            n += entry.library == lxLink_ERP::library &&
                 entry.function.rfind("getMenuDataFile(\"" + code + "\"", 0) == 0;
        return n;
    }

    // Publishes the refresh kind for the record, as its commands and the record do.
    void refresh(const sType& kind)
    {
        // The stamp carries the record's identity, by which the refresher tells its own requests
        // from those of another document.
        lxEvent event(kind);
        record->stamp(&event);
        record->publish(event);
    }

    QTreeWidgetItem* item(cTreeNode* node) const
    {
        // Null for a null node as well, so the result of a failed lookup can be passed straight
        // in.
        return node ? ctrl->item_of(node->get_id()) : nullptr;
    }

    // Searches direct children only and returns the first with this id. A null parent gives null,
    // which lets lookups be nested, and members that are not an lxNode are skipped.
    lxNode* child_node(cTreeNode* parent, const char* id) const
    {
        for (int i = 0; parent && i < parent->get_n_members(); ++i)
            if (auto* node = dynamic_cast<lxNode*>(parent->get_member(i));
                node && node->get_value(keys::id).get_string() == std::string(id))
                return node;
        return nullptr;
    }

    // Looked up anew at each call, since a reload replaces the node; a pointer kept across a
    // refresh may be stale.
    lxNode* erp_root() const { return child_node(user_node, "M100"); }

    std::unique_ptr<LinkSetting> setting;
    Host host;
    Frame frame;
    Answers answers;
    RefresherHost refresher_host;
    // Answers prompts with their first button and keeps their texts, so no dialog stops a test.
    PromptRecorder prompts{PromptRecorder::first_button};
    lxLink_ERP erp;
    OC_Document* record = nullptr; // owned by the core
    std::unique_ptr<lxTree> tree;
    std::unique_ptr<NodeMirror> mirror;
    lxNode* user_node = nullptr; // owned by the tree
    QWidget window;
    lxTreeCtrl* ctrl = nullptr; // owned by the window
};

// Refresh All and the ERP menus' own refresh reload the menus alike.
class ReloadTest : public lxRefresherStandinTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ReloadTest, ReopensTheExpandedFoldersAndTheSelectedSession)
{
    build_tree("MB");
    ASSERT_TRUE(user_node->expand());
    lxNode* root = erp_root();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->expand());
    for (const char* code : {"A1", "A2", "A3"}) {
        lxNode* folder = child_node(root, code);
        ASSERT_NE(folder, nullptr) << code;
        ASSERT_TRUE(folder->expand());
    }
    lxNode* session = child_node(child_node(root, "A1"), "S1");
    ASSERT_NE(session, nullptr);
    tree->select_node(session);
    ASSERT_EQ(tree->get_selected_node(), session);
    // A baseline, so the check below does not depend on how often building the tree asked for the
    // root's file. The folders have exactly one fetch each, from their expansion above.
    const int root_fetches = menu_fetches("M100");
    for (const char* code : {"A1", "A2", "A3"})
        ASSERT_EQ(menu_fetches(code), 1) << code;

    refresh(sType(GetParam()));

    // The same place, other nodes: every folder is new, expanded and fetched from the back end
    // again, the cached files having been deleted.
    root = erp_root();
    // The pointers taken before the refresh belong to replaced nodes, so root, folders and session
    // are all looked up again.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(item(root)->isExpanded());
    EXPECT_EQ(menu_fetches("M100"), root_fetches + 1);
    for (const char* code : {"A1", "A2", "A3"}) {
        lxNode* folder = child_node(root, code);
        ASSERT_NE(folder, nullptr) << code;
        ASSERT_NE(item(folder), nullptr) << code;
        EXPECT_TRUE(item(folder)->isExpanded()) << code;
        // One fetch from the first expansion and one from the reload. A count of 1 would mean that
        // the menu came from a cached file.
        EXPECT_EQ(menu_fetches(code), 2) << code;
    }
    auto* selected = dynamic_cast<lxNode*>(tree->get_selected_node());
    ASSERT_NE(selected, nullptr);
    // The session is compared by its id and its parent, as the node itself is a new one.
    EXPECT_EQ(std::string(selected->get_value(keys::id).get_string()), "S1");
    EXPECT_EQ(selected->get_parent(), child_node(root, "A1"));
    EXPECT_EQ(ctrl->currentItem(), item(selected));
    // The panes were frozen once for the whole request, and the list let go of its element.
    EXPECT_EQ(refresher_host.freezes, (std::vector<bool>{true, false}));
    // At least once: how often the list is told to let go is left open.
    EXPECT_GE(refresher_host.list_forgotten, 1);
    EXPECT_TRUE(prompts.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReloadTest,
                         ::testing::Values("refresh_all_event", "refresh_erp_event"));

// Hears the selections the nodes announce.
class SelectionRecorder : public sSubscriber
{
public:
    SelectionRecorder() { subscribe(types::node_selected_event, nullptr); }
    void process(sEvent& event) override { from.push_back(event.getPublisher()); }
    // Publishers are kept in the order of their announcements and are only compared by address.
    std::vector<sPublisher*> from;
};

// Only the ERP menus are replaced, so the selected node outside them survives as the same object.
// It must still be selected afterwards and must announce itself again.
TEST_F(lxRefresherStandinTest, AnErpRefreshGivesASelectionOutsideTheMenusBack)
{
    build_tree("MB");
    ASSERT_TRUE(user_node->expand());
    ASSERT_NE(erp_root(), nullptr);
    // A branch beside the menus, as the process browser's is, with its node selected.
    auto* folder = new lxNode();
    folder->set_type(types::pxb_folder_node);
    static_cast<void>(folder->set_value(keys::id, sValue("PB1")));
    user_node->insert_node(folder);
    auto* process = new lxNode();
    process->set_type(types::process_node);
    static_cast<void>(process->set_value(keys::id, sValue("P7")));
    folder->insert_node(process);
    // Brings the two inserted nodes into the control, so that the folder can be expanded and the
    // process node selected.
    tree->sync(0);
    ASSERT_TRUE(folder->expand());
    tree->select_node(process);
    ASSERT_EQ(tree->get_selected_node(), process);
    // Created after the selection above, so it hears only what the refresh causes.
    SelectionRecorder selections;

    refresh(types::refresh_erp_event);

    EXPECT_EQ(tree->get_selected_node(), process);
    EXPECT_EQ(ctrl->currentItem(), item(process));
    ASSERT_FALSE(selections.from.empty());
    // Other nodes may announce themselves during the reload; what counts is that the process node
    // comes last.
    EXPECT_EQ(selections.from.back(), static_cast<sPublisher*>(process));
}

TEST_F(lxRefresherStandinTest, AnotherDocumentsRefreshChangesNothing)
{
    build_tree("MB");
    ASSERT_TRUE(user_node->expand());
    lxNode* root = erp_root();
    ASSERT_NE(root, nullptr);
    lxEvent event(types::refresh_all_event);
    // The event goes out through this record but carries an identity that is not its own, so the
    // stamp alone has to keep the refresher from acting.
    static_cast<void>(event.set_value(keys::stamp, sValue(record->get_identity() + 1000)));
    record->publish(event);
    // A reload would have made a new root, so the same pointer means that none took place.
    EXPECT_EQ(erp_root(), root);
    EXPECT_TRUE(refresher_host.freezes.empty());
}

struct OptionsCase
{
    const char* name;
    const char* stored;  // the options stored with the document
    const char* granted; // what the back end grants now
    const char* notice;  // the text shown; empty: none
    bool erp_root_after;
    std::vector<std::string> events; // published after the refresh, in order
};

// Lets a failure name the case instead of printing the bytes of the struct.
void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class OptionsTest : public lxRefresherStandinTest,
                    public ::testing::WithParamInterface<OptionsCase>
{
};

TEST_P(OptionsTest, TheGrantedOptionsAddAndRemoveTheErpTree)
{
    const OptionsCase& c = GetParam();
    fixture("resource_lindral_trees.txt", c.granted);
    build_tree(c.stored);
    ASSERT_TRUE(user_node->expand());
    // Checks the starting point: the menus are in the tree exactly when the stored options contain
    // MB.
    ASSERT_EQ(erp_root() != nullptr, std::string(c.stored).find("MB") != std::string::npos);
    // Subscribed after the tree was built, so the events of building it are not in the list.
    Recorder recorder;

    refresh(types::refresh_just_opened_doc_event);

    // The grant replaces the stored text as a whole, so at the next opening stored and granted are
    // equal.
    EXPECT_EQ(stored_options(), c.granted);
    if (*c.notice) {
        EXPECT_EQ(prompts.texts, std::vector<std::string>{c.notice});
    } else {
        EXPECT_TRUE(prompts.texts.empty());
    }
    EXPECT_EQ(erp_root() != nullptr, c.erp_root_after);
    if (!c.erp_root_after) {
        // The record has to forget the removed root too, or it would keep a pointer to a node that
        // is gone.
        EXPECT_EQ(record->get_erp_root(), nullptr);
    }
    EXPECT_EQ(recorder.seen, c.events);
    // A second opening with the same grant changes nothing more.
    prompts.texts.clear();
    recorder.seen.clear();
    // The first refresh stored the grant, so this one finds no difference: no notice, no events,
    // the same trees.
    refresh(types::refresh_just_opened_doc_event);
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(erp_root() != nullptr, c.erp_root_after);
}

// ErpWithdrawn stores "PB;MB" and is granted "PB": MB is missing, so the notice names TevoERP, the
// root goes and none of the recorded events follows. ErpGranted goes from nothing to "MB": the
// root appears after an insert and then a synchronise event. Unchanged has MB on both sides and
// causes nothing.
INSTANTIATE_TEST_SUITE_P(
    Grants, OptionsTest,
    ::testing::Values(
        OptionsCase{"ErpWithdrawn", "PB;MB", "PB",
                    "You are no longer authorized to use the following component(s):\n\n"
                    "\t - TevoERP\n",
                    false, {}},
        OptionsCase{"ErpGranted", "", "MB",
                    "You now have access to the following component(s):\n\n\t - TevoERP\n\n"
                    "Create a new Lindral document to define the settings for this\\these "
                    "component(s).",
                    true, {"insert_user_children_event", "synchronize_nodes_event"}},
        OptionsCase{"Unchanged", "MB", "MB", "", true, {}}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// The tree begins without menus and gets them from the first refresh. The later ERP refresh must
// treat that root like one built from the stored options.
TEST_F(lxRefresherStandinTest, AGrantedErpTreeIsReloadedByTheNextRefresh)
{
    fixture("resource_lindral_trees.txt", "MB");
    build_tree("");
    ASSERT_TRUE(user_node->expand());
    refresh(types::refresh_just_opened_doc_event);
    lxNode* root = erp_root();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->expand());
    ASSERT_NE(child_node(root, "A1"), nullptr);
    // Counted after the expansion, so the one further fetch belongs to the refresh alone.
    const int fetches = menu_fetches("M100");
    refresh(types::refresh_erp_event);
    EXPECT_EQ(menu_fetches("M100"), fetches + 1);
    ASSERT_NE(erp_root(), nullptr);
    EXPECT_NE(child_node(erp_root(), "A1"), nullptr);
}

TEST_F(lxRefresherStandinTest, OfflineTheRootsAndTheStoredOptionsStay)
{
    // This grant lacks MB, so a connected refresh would remove the menus. That they stay shows
    // that the grant is not applied offline.
    fixture("resource_lindral_trees.txt", "PB");
    build_tree("MB");
    ASSERT_TRUE(user_node->expand());
    lxNode* root = erp_root();
    ASSERT_NE(root, nullptr);
    refresher_host.state = 0;
    for (const sType& kind : {types::refresh_just_opened_doc_event, types::refresh_all_event,
                              types::refresh_erp_event}) {
        refresh(kind);
        // The node in the tree and the record's own pointer must both still be the root from
        // before.
        EXPECT_EQ(erp_root(), root);
        EXPECT_EQ(record->get_erp_root(), root);
        EXPECT_EQ(stored_options(), "MB");
    }
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_TRUE(refresher_host.freezes.empty());
}

// The work tree goes first when a document's frame closes; the record and its refresher stay a
// little longer and may still hear a refresh request for the record.
TEST_F(lxRefresherStandinTest, ARefreshAfterTheTreeDiedReloadsNothing)
{
    build_tree("MB");
    ASSERT_TRUE(user_node->expand());
    ASSERT_NE(erp_root(), nullptr);
    ASSERT_TRUE(erp_root()->expand());
    const lxRefresher* refresher = record->get_refresher();
    ASSERT_NE(refresher, nullptr);
    // The refresher holds pointers to nodes of the tree. They are checked as set here, so that the
    // nulls below prove they were dropped.
    ASSERT_EQ(refresher->get_user_node(), user_node);
    ASSERT_NE(refresher->get_erp_root_node(), nullptr);
    const int fetches = menu_fetches("M100");

    ctrl->set_tree(nullptr);
    mirror.reset();
    tree.reset();
    // The node died with its tree, so the pointer is cleared to keep child_node and erp_root from
    // using it.
    user_node = nullptr;

    ASSERT_EQ(record->get_tree(), nullptr);
    // The same refresher object lives on after the tree, so the requests below do reach a listener
    // without nodes.
    ASSERT_EQ(record->get_refresher(), refresher);
    EXPECT_EQ(refresher->get_user_node(), nullptr);
    EXPECT_EQ(refresher->get_pxb_folder_node(), nullptr);
    EXPECT_EQ(refresher->get_erp_root_node(), nullptr);
    for (const sType& kind : {types::refresh_all_event, types::refresh_erp_event,
                              types::refresh_pxb_event, types::refresh_just_opened_doc_event}) {
        SCOPED_TRACE(static_cast<const char*>(kind));
        refresh(kind);
    }
    // None of the four requests may ask the back end again, as there is no tree to fill.
    EXPECT_EQ(menu_fetches("M100"), fetches);
}

// The demo back end's main menu, a folder expanded in the work tree when the document was
// saved: reopened, the folder's object has its children once, as the tree shows them, and the
// list pane lists them once.
TEST_F(lxRefresherStandinTest, AReopenedDocumentHasTheChildrenOfAnExpandedMenuOnce)
{
    const std::filesystem::path demo =
        std::filesystem::path(LINDRAL_DEMO_PMX_FIXTURES).parent_path() / "oqzdllreadmenu";
    // These files replace the start-up menu from SetUp, so the root is DEMOMAIN here and
    // erp_root() would not find it.
    for (const char* name : {"startup_menu.txt", "menus/DEMOMAIN.xml", "menus/DEMOSLS.xml",
                             "menus/DEMOPUR.xml"}) {
        std::ifstream in(demo / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        fixture(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fixture("resource_lindral_trees.txt", "MB");
    RegKey installation;
    ASSERT_EQ(installation.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(installation.SetString("Location", top + "/install"), ERROR_SUCCESS);
    // Facts about the installation are remembered, so they have to be dropped before the location
    // just written can take effect.
    forget_installation_facts();
    const std::string path = top + "/install/Documents/plan.lxd";
    std::filesystem::create_directories(top + "/install/Documents");
    // save() writes to this path, and the record is opened from it again below.
    record->set_path(path);
    build_tree("MB");
    ASSERT_TRUE(user_node->expand());
    ASSERT_NE(child_node(user_node, "DEMOMAIN"), nullptr);
    ASSERT_TRUE(child_node(user_node, "DEMOMAIN")->expand());
    tree->select_node(child_node(user_node, "DEMOMAIN"));
    // The exact list in its order: a child that appears twice fails the comparison just as a
    // missing one does.
    const std::vector<std::string> menu = {"DEMOSLS", "DEMOPUR", "ttdsk2003m000"};
    // Works on nodes and on core objects alike, as both are read as sElement. A null parent gives
    // an empty list, so a failed cast shows up as a mismatch and not as a crash.
    const auto ids = [](const sElement* parent) {
        std::vector<std::string> found;
        for (int i = 0; parent && i < parent->get_n_members(); ++i)
            found.emplace_back(parent->get_member(i)->get_value(keys::id).get_string());
        return found;
    };
    ASSERT_EQ(ids(child_node(user_node, "DEMOMAIN")), menu);
    ASSERT_EQ(record->save(), 0);

    // Closed, as its frame closes: the tree first, then the record.
    ctrl->set_tree(nullptr);
    mirror.reset();
    tree.reset();
    ObjectCore::instance().close_document(some_document(), false);
    // The new record takes its path from here while it is created. The placeholder is put back
    // right afterwards, so that a record created later does not open the same file.
    OC_Document::set_pending_path(path);
    record = ObjectCore::instance().create_document(some_document());
    OC_Document::set_pending_path(OC_Document::placeholder_path);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->get_path_name(), path);
    // The links belonged to the closed record, so the new one has to be given them again before
    // its tree is built.
    record->set_links(&answers);
    record->set_tevo_link(&host.link);
    build_tree("MB");

    lxNode* root = child_node(user_node, "DEMOMAIN");
    ASSERT_NE(root, nullptr);
    // The selection comes from the saved document; nothing in the second half of the test selects
    // a node.
    ASSERT_EQ(tree->get_selected_node(), root);
    EXPECT_TRUE(item(root)->isExpanded());
    EXPECT_EQ(ids(root), menu);
    ASSERT_NE(root->get_core_object(), nullptr);
    // The tree could show each child once while the object behind the node holds it twice, so the
    // object's children are compared as well.
    EXPECT_EQ(ids(dynamic_cast<sElement*>(root->get_core_object())), menu);
    LindralListView list(&window);
    list.initialize(nullptr, dynamic_cast<sElement*>(root->get_core_object()));
    // Three rows for the three entries of the menu; doubled children would give six.
    EXPECT_EQ(list.topLevelItemCount(), 3);
}

TEST_F(lxRefresherStandinTest, AStoredProcessViewLeadingNowhereClearsTheView)
{
    build_tree("MB");
    sElement* view = record->get_settings(types::gct, {types::process_view});
    auto* holder = new sElement();
    auto* step = new sElement();
    // The stored step names a process node P404 that no node of the tree matches, so following the
    // view fails at its first step.
    static_cast<void>(step->set_value(keys::node_type, sValue("process_node")));
    static_cast<void>(step->set_value(keys::id, sValue("P404")));
    static_cast<void>(holder->insert(step));
    static_cast<void>(view->insert(holder));
    // Equal to the stored options, so no tree is added or removed and clear_process stays the only
    // recorded event.
    fixture("resource_lindral_trees.txt", "MB");
    Recorder recorder;
    refresh(types::refresh_just_opened_doc_event);
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"clear_process"});
    // The event carries this record's identity, so views of other documents can tell that it is
    // not meant for them.
    EXPECT_EQ(recorder.stamps, std::vector<long>{record->get_identity()});
}

struct NameCase
{
    const char* name;
    const char* display_name;
    const char* shown;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class UserNameTest : public lxRefresherStandinTest,
                     public ::testing::WithParamInterface<NameCase>
{
};

// Checks the value in the node and the text in the control, since the new name has to reach both.
TEST_P(UserNameTest, TheUserNodeShowsTheBackEndsNameOrTheUserId)
{
    fixture("resource_lindral_trees.txt", "MB");
    build_tree("MB");
    // Set only after the tree was built, so the name checked below must have come with the
    // refresh.
    answers.display_name = GetParam().display_name;
    refresh(types::refresh_just_opened_doc_event);
    EXPECT_EQ(std::string(user_node->get_value(keys::description).get_string()),
              GetParam().shown);
    EXPECT_EQ(item(user_node)->text(0).toStdString(), GetParam().shown);
}

// The empty name gives "jdoe", the user id that SetUp stored in the settings.
INSTANTIATE_TEST_SUITE_P(Names, UserNameTest,
                         ::testing::Values(NameCase{"Given", "Jane Doe", "Jane Doe"},
                                           NameCase{"Empty", "", "jdoe"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             // Ends the test's name with the case's name instead of an index;
                             // googletest accepts only letters, digits and underscores here.
                             return info.param.name;
                         });

} // namespace
