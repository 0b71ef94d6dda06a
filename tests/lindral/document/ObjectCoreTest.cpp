/*
 * Tests the core object through its public calls and checks what reaches its surroundings: the
 * event bus, the frame, the log, the notices, the files and the remembered last document name.
 * Tests open numbered records with open_record and then act on them through core(), which hands
 * out one shared core until ObjectCore::release() drops it. Much of what is checked hangs on one
 * piece of state, the active record, which titles, event stamps and the remembered name follow.
 * Where order matters, the fake frame and Listener write into a single call log.
 */
#include <support/ObjectCoreTestKit.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>

#include <platform/Files.h>

#include <kesto/sElement.h>

#include <filesystem>
#include <memory>
#include <set>

#include <sys/stat.h>

using namespace core_test;

namespace {

class ObjectCoreTest : public CoreFixture
{
};

// Receives every event of one type, with what it carried.
class Listener : public sSubscriber
{
public:
    // Adds one entry to each of the three lists per event, so the same index in all of them means
    // the same event.
    void process(sEvent& event) override
    {
        // The type is kept as text, which lets a test compare a whole run of events with a plain
        // list of names.
        types_seen.push_back(static_cast<const char*>(event.getType()));
        stamps.push_back(event.get_value(keys::stamp).get_string());
        filenames.push_back(event.get_value(keys::filename).get_string());
        // Writing into the frame's own log shows where the event fell between the frame's calls; a
        // listener without a frame just collects.
        if (frame)
            frame->calls.push_back("event");
    }

    std::vector<std::string> types_seen;
    std::vector<std::string> stamps;
    std::vector<std::string> filenames;
    Frame* frame = nullptr; // not owned
};

// ---- The metamodel ----

TEST_F(ObjectCoreTest, MetamodelGivesTheEventTypesTheirBasesOnTheBus)
{
    core(); // reads the metamodel
    Listener history;
    history.subscribe(types::lx_history_event, nullptr);
    sPublisher publisher;
    publisher.publish_event(types::open_erp_session_event);
    publisher.publish_event(types::view_process);
    publisher.publish_event(types::refresh_event); // of another family
    // The list is compared whole, so it proves order and absence too: the two history events
    // arrive through their base type, and refresh_event, though published last, leaves no entry.
    EXPECT_EQ(history.types_seen,
              (std::vector<std::string>{"open_erp_session_event", "view_process"}));
    EXPECT_TRUE(core().get_metamodel_problem().empty());
}

TEST_F(ObjectCoreTest, MetamodelDeclaresTheFamiliesThePartsTestFor)
{
    // The table asks sType directly and never passes a core, so the metamodel has to be read
    // before the loop starts.
    core();
    const struct
    {
        const char* type;
        const char* base;
        // The false rows matter as much as the others: user belongs to neither core object family,
        // and open_user is no history event although it opens something, unlike view_process or
        // open_erp_session_event.
        bool is_of;
    } cases[] = {
        {"open_erp_session_event", "open_erp_event", true},
        {"open_erp_event", "lx_history_event", true},
        {"open_erp_folder_event", "open_erp_event", true},
        {"view_subapps", "lx_history_event", true},
        {"view_help_event", "lx_history_event", true},
        {"refresh_all_event", "refresh_event", true},
        {"refresh_erp_event", "refresh_event", true},
        {"refresh_pxb_event", "refresh_event", true},
        {"refresh_just_opened_doc_event", "refresh_event", true},
        {"synchronize_core_event", "synchronize_event", true},
        {"synchronize_nodes_event", "synchronize_event", true},
        {"collapse_all_event", "workitems_menu_event", true},
        {"expand_all_event", "workitems_menu_event", true},
        {"role", "pxb_core_object", true},
        {"process", "pxb_core_object", true},
        {"application", "general_application", true},
        {"app_by_support_app", "pxb_core_object", true},
        {"model_help", "help", true},
        {"help", "pxb_core_object", true},
        {"subapplications", "pxb_core_object", true},
        {"erp_session", "erp_core_object", true},
        {"erp_folder", "erp_core_object", true},
        {"user", "pxb_core_object", false},
        {"user", "erp_core_object", false},
        {"process_node", "PXB_node", true},
        {"PXB_node", "lx_node", true},
        {"user_node", "lx_node", true},
        {"erp_session_node", "erp_node", true},
        {"erp_node", "lx_node", true},
        {"AO_document_node", "help_node", true},
        {"properties_query", "input_query", true},
        {"node_query", "input_query", true},
        {"open_user", "lx_history_event", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " of " + c.base);
        EXPECT_EQ(sType(c.type).is_of_type(sType(c.base)), c.is_of);
    }
}

// Objects and nodes are linked to the metamodel from their root down: each level finds its
// definition below its parent's, and nested folders share one.
TEST_F(ObjectCoreTest, LinkedObjectsAndNodesTakeTheirTypesDefaults)
{
    sElement* metamodel = core().get_metamodel();
    sElement root;
    auto* user = new sElement(types::user);
    auto* erp_root = new sElement(types::erp_root);
    auto* folder = new sElement(types::erp_folder);
    auto* inner = new sElement(types::erp_folder);
    auto* session = new sElement(types::erp_session);
    auto* pxb = new sElement(types::pxb_folder);
    auto* role = new sElement(types::role);
    auto* process = new sElement(types::process);
    auto* help = new sElement(types::help);
    auto* user_node = new sElement(types::user_node);
    auto* erp_root_node = new sElement(types::erp_root_node);
    // The pairs run from the top down, so a parent already hangs below root when it takes its
    // child. They build two branches, the objects below user and the nodes below user_node. A
    // failed insert ends the test here, before the linker could walk a partial tree.
    for (auto [parent, child] : {std::pair<sElement*, sElement*>{&root, user},
                                 {user, erp_root},
                                 {erp_root, folder},
                                 {folder, inner},
                                 {inner, session},
                                 {user, pxb},
                                 {pxb, role},
                                 {role, process},
                                 {process, help},
                                 {&root, user_node},
                                 {user_node, erp_root_node}})
        ASSERT_EQ(parent->insert(child), 0);
    // Linking happens in one walk over the finished tree. An element inserted after recurse would
    // not be visited, and since a definition is looked up below the parent's, its place in the
    // tree has to be settled first.
    RecursiveMetaLinker linker(metamodel);
    root.recurse(linker);

    const struct
    {
        const char* what;
        sElement* element;
        // A reference member, yet the rows may hold temporaries such as sKey("link.name"): brace
        // initialization of an aggregate extends their life to that of the array. Giving the
        // struct a constructor would end that and leave the reference dangling.
        const sKey& key;
        // Values are compared as text, so flags appear as "1" and "0".
        const char* want;
    } cases[] = {
        {"user", user, keys::activation_event_type, "open_user"},
        {"user", user, keys::node_type, "user_node"},
        {"erp root", erp_root, keys::node_type, "erp_root_node"},
        {"folder", folder, keys::activation_event_type, "open_erp_folder_event"},
        {"nested folder", inner, keys::activation_event_type, "open_erp_folder_event"},
        {"session", session, keys::activation_event_type, "open_erp_session_event"},
        {"process", process, keys::activation_event_type, "view_process"},
        {"process", process, keys::node_type, "process_node"},
        {"temporary help", help, keys::temporary_object, "1"},
        {"temporary help", help, sKey("link.name"), "process.help"},
        {"user node", user_node, keys::object_type, "user"},
        {"erp root node", erp_root_node, keys::object_type, "erp_root"},
        {"erp root node", erp_root_node, sKey("should_children_be_written"), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(c.element, c.key), c.want);
    }
    // This looks into the metamodel itself, not into a linked object: the attributes to
    // synchronize are listed there as values under their keys.
    const sElement* sync = metamodel->get_member(types::sync_attrs);
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->has_value(keys::id, 0));
    EXPECT_TRUE(sync->has_value(keys::description, 0));
}

TEST_F(ObjectCoreTest, MissingOrCutMetamodelIsLoggedAndShown)
{
    const struct
    {
        const char* what;
        bool present;
        // The cut text stops inside an attribute value with two elements still open, while the
        // last one is a complete file that declares nothing. Both have to count as a problem, just
        // like no file at all.
        const char* content;
    } cases[] = {
        {"missing", false, ""},
        {"cut short", true, "<lx_history_event/>\n<user>\n  <atr name=\"bitmap\">us"},
        {"empty", true, "% nothing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that does not exist is no error for this call, so the first round and
        // the "missing" case need no special handling.
        std::filesystem::remove(metafile_path());
        if (c.present)
            write_file(metafile_path(), c.content);
        notices.clear();
        // Old notices and the old log go before the core is made; otherwise the path found below
        // could stem from the previous case.
        std::filesystem::remove(top + "/logs/" + LogFileName);

        // The first core() of the round creates the core and reads the file, so everything above
        // has to be in place by now.
        EXPECT_FALSE(core().get_metamodel_problem().empty());
        // One notice and no more, and an assertion because the next line indexes the list.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(metafile_path()), std::string::npos) << notices[0];
        EXPECT_NE(log_text().find(metafile_path()), std::string::npos);
        // Without the release the next round would get the same core back, which has already read
        // its metamodel, and the new file content would go untested.
        ObjectCore::release();
    }
}

// ---- Documents, naming and "LastDocName" ----

TEST_F(ObjectCoreTest, NewNameSkipsOpenDocumentsAndFilesOnDisk)
{
    // The user's documents folder, not one below the installation.
    const std::string documents = top + "/home/Documents";
    std::filesystem::create_directories(documents);
    // Number 1 is taken by an open document whose path differs in case alone, number 2 by a file
    // that no record has open, so 3 is the first free one.
    open_record(0, documents + "/untitled1.LXD"); // open, in another letter case
    write_file(documents + "/Untitled2.lxd", "");
    EXPECT_EQ(core().make_new_document_name(), documents + "/Untitled3.lxd");

    // Asking for a name reserves nothing: the assignment arrives at Untitled3 again. It also
    // renames the record and stores the name as the last document.
    core().assign_new_document_name(doc(0));
    EXPECT_EQ(core().find_document(doc(0))->get_path_name(), documents + "/Untitled3.lxd");
    EXPECT_EQ(last_document_name(), documents + "/Untitled3.lxd");
}

TEST_F(ObjectCoreTest, NewNamesLieInTheUsersDocumentsWhateverTheRoot)
{
    SetRootFolder("");
    // The expected path is built from top and not from the root folder, so changing the root must
    // not move it. Nothing there uses number 1 yet.
    EXPECT_EQ(core().make_new_document_name(), top + "/home/Documents/Untitled1.lxd");
}

TEST_F(ObjectCoreTest, ClosingTheLastDocumentForgetsItUnlessTheFrameIsClosing)
{
    open_record(0, root + "/a.lxd");
    core().set_active_document(core().find_document(doc(0)));
    EXPECT_EQ(last_document_name(), root + "/a.lxd");
    core().close_document(doc(0), false);
    // "-" is the stored mark for no document.
    EXPECT_EQ(last_document_name(), "-");
    EXPECT_EQ(core().get_document_count(), 0);

    open_record(1, root + "/b.lxd");
    core().set_active_document(core().find_document(doc(1)));
    // From here on closing a document no longer replaces the stored name with "-", so b.lxd
    // survives its own closing.
    core().begin_close();
    core().close_document(doc(1), false);
    EXPECT_EQ(last_document_name(), root + "/b.lxd");
}

TEST_F(ObjectCoreTest, SavingWritesTheDocumentNameEvenWhileClosing)
{
    make_local();
    const std::string path = root + "/plan.lxd";
    open_record(0, path);
    core().begin_close();
    // The only open document is also the one that was active when closing began, so its name is
    // the one to store. The next test shows with three documents that saving the others does not
    // displace it.
    EXPECT_EQ(core().save_document(doc(0)), 0);
    EXPECT_EQ(last_document_name(), path);
}

// The program's end closes the open documents from the newest to the oldest, each saved as it
// goes: the next start reopens the one the user had in front, not the one that closed last.
TEST_F(ObjectCoreTest, ClosingWithTheFrameRemembersTheDocumentThatWasActive)
{
    make_local();
    std::filesystem::create_directories(root + "/Documents");
    const std::string paths[] = {root + "/Documents/Untitled1.lxd", root + "/notes.lxd",
                                 root + "/plan.lxd"};
    Frame frame;
    // Declared after frame and therefore destroyed before it, so the link can let go of the frame
    // while it still exists.
    const ScopedService<FrameLink*> framed(ObjectCore::frame_link(), &frame);
    // Each document is in front once, so the result cannot come from always keeping the first or
    // the last one closed.
    for (const int active : {0, 1, 2}) {
        SCOPED_TRACE(active);
        for (const int at : {0, 1, 2})
            open_record(at, paths[at]);
        frame.active_child = doc(active);
        // Setting active_child alone tells the core nothing; the activation is what stores the
        // name checked next.
        static_cast<void>(core().activate_document(doc(active)));
        ASSERT_EQ(last_document_name(), paths[active]);
        core().begin_close();
        // With active 1, for example, Untitled1.lxd is activated, saved and closed last, yet
        // notes.lxd must remain the stored name.
        for (const int at : {2, 1, 0}) {
            // The frame makes another child active as each one goes.
            frame.active_child = doc(at);
            static_cast<void>(core().activate_document(doc(at)));
            EXPECT_EQ(core().save_document(doc(at)), 0);
            core().close_document(doc(at), false);
        }
        EXPECT_EQ(last_document_name(), paths[active]);
        frame.active_child = nullptr;
        // The next round needs a core that is not closing; activations would otherwise leave the
        // stored name as it is.
        ObjectCore::release();
    }
}

TEST_F(ObjectCoreTest, ClosingTheActiveDocumentLeavesNoActiveRecordBehind)
{
    OC_Document* first = open_record(0, root + "/a.lxd");
    open_record(1, root + "/b.lxd");
    // Opening a record makes it the active one, so the second is active without a separate call.
    ASSERT_EQ(core().get_active()->get_document(), doc(1));
    core().close_document(doc(1), false);
    // The core does not fall back to the document still open. There is no active record until the
    // activation further down names one.
    EXPECT_EQ(core().get_active(), nullptr);
    EXPECT_EQ(core().get_active_container(), nullptr);
    EXPECT_EQ(core().get_title(), nullptr);
    lxEvent event(types::save_all); // stamping must not reach the freed record
    // An event takes its stamp from the active record when it is constructed; with none active it
    // carries no stamp at all.
    EXPECT_FALSE(event.has_value(keys::stamp, 0));
    EXPECT_EQ(core().get_document_count(), 1);
    EXPECT_EQ(core().activate_document(doc(0)), first);
    EXPECT_EQ(core().get_active(), first);
}

TEST_F(ObjectCoreTest, FindersAnswerForOpenDocumentsOnly)
{
    OC_Document* first = open_record(0, root + "/Plan.lxd");
    OC_Document* second = open_record(1, root + "/other.lxd");
    EXPECT_EQ(core().find_document(doc(0)), first);
    EXPECT_EQ(core().find_document(doc(2)), nullptr);
    EXPECT_EQ(core().find_document(nullptr), nullptr);
    // Paths are matched without regard to letter case, both here and in document_exists.
    EXPECT_EQ(core().find_document_by_path(root + "/PLAN.lxd"), first);
    EXPECT_EQ(core().find_document_by_path(root + "/none.lxd"), nullptr);
    EXPECT_TRUE(core().document_exists(root + "/other.LXD"));
    EXPECT_FALSE(core().document_exists(root + "/none.lxd"));
    // A file on disk is enough for document_exists, while the finders above need an open record.
    write_file(root + "/none.lxd", "");
    EXPECT_TRUE(core().document_exists(root + "/none.lxd"));
    EXPECT_EQ(core().get_process_doc(doc(1)), second->get_process_doc());
    // Guards the comparison before it, which two null pointers would also satisfy.
    EXPECT_NE(second->get_process_doc(), nullptr);
    EXPECT_EQ(core().get_document_count(), 2);
}

// ---- Stamps ----

TEST_F(ObjectCoreTest, StampsNameTheActiveRecord)
{
    OC_Document* first = open_record(0);
    OC_Document* second = open_record(1);
    EXPECT_NE(first->get_identity(), second->get_identity());

    lxEvent made_for_second(types::save_all); // second is active
    EXPECT_EQ(core().find_document_by_stamp(&made_for_second), second);
    // Changing the active record affects events made later; made_for_second keeps the stamp it got
    // at construction.
    core().select_document(doc(0));
    lxEvent made_for_first(types::save_all);
    EXPECT_EQ(core().find_document_by_stamp(&made_for_first), first);
    EXPECT_FALSE(ObjectCore::same_stamp(&made_for_first, &made_for_second));

    sElement copy;
    // A record can stamp any element, active or not, and the result equals the stamp an event gets
    // while that record is active.
    first->stamp(&copy);
    EXPECT_TRUE(ObjectCore::same_stamp(&copy, &made_for_first));
    // A null on either side makes the comparison false instead of failing.
    EXPECT_FALSE(ObjectCore::same_stamp(nullptr, &made_for_first));
    EXPECT_FALSE(ObjectCore::same_stamp(&made_for_first, nullptr));

    sElement unstamped;
    EXPECT_EQ(core().find_document_by_stamp(&unstamped), nullptr);
    EXPECT_EQ(core().find_document_by_stamp(nullptr), nullptr);
}

// ---- The active document and the main frame ----

TEST_F(ObjectCoreTest, ActiveDocumentFollowsTheActiveChildFrame)
{
    OC_Document* first = open_record(0);
    OC_Document* second = open_record(1);
    EXPECT_EQ(core().get_active_document(), nullptr); // no main frame

    Frame frame;
    ObjectCore::frame_link().install(&frame);
    EXPECT_EQ(core().get_active_document(), second); // no active child: the remembered one
    // The frame's active child takes precedence over the remembered record, even though the core
    // was never told of the change.
    frame.active_child = doc(0);
    EXPECT_EQ(core().get_active_document(), first);
    EXPECT_EQ(core().get_active_lindral_doc(), doc(0));
    // The container is not looked up through the frame, so it can belong to another document than
    // get_active_document returns.
    EXPECT_EQ(core().get_active_container(), second->get_container()); // the remembered one
    // A child without a record yields null; the remembered record stands in only when the frame
    // has no active child.
    frame.active_child = doc(5);
    EXPECT_EQ(core().get_active_document(), nullptr);
}

TEST_F(ObjectCoreTest, ActivatingAppliesTheToolbarsOfANamedDocument)
{
    Frame frame;
    ObjectCore::frame_link().install(&frame);
    open_record(0, root + "/a.lxd");
    open_record(1, "");
    frame.active_child = doc(0);
    EXPECT_EQ(core().activate_document(doc(0))->get_document(), doc(0));
    EXPECT_EQ(frame.calls, std::vector<std::string>{"toolbars"});
    EXPECT_EQ(last_document_name(), root + "/a.lxd");

    frame.calls.clear();
    core().activate_document(doc(1));
    EXPECT_TRUE(frame.calls.empty()); // no path
    // Activating nothing still has effects: it applies the toolbars and resets the stored name to
    // "-". The log was empty just before, so its single entry comes from this call.
    EXPECT_EQ(core().activate_document(nullptr), nullptr);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"toolbars"});
    EXPECT_EQ(last_document_name(), "-");
}

TEST_F(ObjectCoreTest, TitleExistsOnlyWithAnActiveDocument)
{
    EXPECT_EQ(core().get_title(), nullptr);
    open_record(0);
    ASSERT_NE(core().get_title(), nullptr);
    EXPECT_STREQ(core().get_title(), "Lindral");
    EXPECT_EQ(core().get_user_name(), "");
    // The user name is read from the active document's settings, so it is empty until this value
    // is set; set_value returns 0 on success.
    ASSERT_EQ(core()
                  .find_document(doc(0))
                  ->get_settings(types::sct, {types::erp, types::TevoConnection})
                  ->set_value(keys::tevo_user_name, sValue("jdoe")),
              0);
    EXPECT_EQ(core().get_user_name(), "jdoe");
}

// Saving stores the layout first, then lets every subscriber store its state through "save_all"
// for the document being saved (not the active one), then writes the files after the sizes.
TEST_F(ObjectCoreTest, SaveAllBelongsToTheSavedDocument)
{
    make_local();
    Frame frame;
    ObjectCore::frame_link().install(&frame);
    OC_Document* saved = open_record(0, root + "/a.lxd");
    // Opened second on purpose: an event stamped in the usual way would carry this record's
    // identity and not that of the saved one.
    open_record(1, root + "/b.lxd"); // active
    Listener listener;
    // Sharing the log is what allows the order of layout, event and sizes to be checked in one
    // comparison.
    listener.frame = &frame;
    listener.subscribe(types::save_all, &core());

    // The path given here differs from the record's own. Subscribers receive it as the filename,
    // while the file checked at the end is a.lxd, the record's own path.
    EXPECT_EQ(core().save_settings(doc(0), "/some/where.lxd"), 0);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"layout", "event", "sizes"}));
    EXPECT_EQ(frame.layout_of, doc(0));
    EXPECT_EQ(frame.sizes_of, doc(0));
    // Exactly one event, asserted because the following lines index the lists.
    ASSERT_EQ(listener.stamps.size(), 1u);
    EXPECT_EQ(listener.stamps[0], std::to_string(saved->get_identity()));
    EXPECT_EQ(listener.filenames[0], "/some/where.lxd");
    EXPECT_TRUE(FileExists(root + "/a.lxd"));
}

} // namespace
