/*
 * Runs records of the application core against real files in a scratch tree. A record has three
 * settings trees, the document's own, sct and gct, and most tests write input files, open a
 * record, change elements in place, then save or reopen to see what reached the disk. The fixture
 * starts as a central installation and make_local switches it to a local one, which decides the
 * files a save may write. Messages to the user collect in notices, so a test clears them before it
 * counts. Later tests cover the work tree, cached back-end answers, cache folders, controllers and
 * the choice of the active record.
 */
#include <support/ObjectCoreTestKit.h>

#include <backend/lxLink_ERP.h>
#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/ObjectContainer.h>
#include <document/erpController.h>
#include <document/erpFolderObject.h>
#include <document/userController.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/lxTree.h>
#include <model/status/StatusPanes.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <platform/Files.h>
#include <platform/Folders.h>

#include <support/StatusPaneRecorder.h>

#include <filesystem>
#include <memory>

using namespace core_test;

namespace {

class OC_DocumentTest : public CoreFixture
{
protected:
    // The elements of a tagged text file, read into a fresh root.
    static std::unique_ptr<sElement> read_tagged(const std::string& path)
    {
        // The root stands above the file's content, so the file's settings element is member 0 of
        // what is returned. A failed read is recorded with EXPECT, since ASSERT cannot be used in
        // a function that returns a value, and the caller then gets whatever was read.
        auto root = std::make_unique<sElement>();
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, root.get(), 1, nullptr);
        TaggedFileReader reader(&receiver);
        EXPECT_EQ(reader.read(path.c_str()), 0) << path;
        return root;
    }

    // The names come in the order the element stores them, so a comparison with a list checks the
    // order too.
    static std::vector<std::string> keys_of(const sElement* element)
    {
        std::vector<std::string> names;
        for (int i = 0; i < element->get_n_attrs(); ++i)
            names.push_back(static_cast<const char*>(element->get_attr(i)->get_key()));
        return names;
    }

    // A document file of a central installation naming its shared settings in `folder`.
    void write_document(const std::string& path, const std::string& folder)
    {
        // Both folder entries get the same folder, so plan.sct and plan.gct are expected side by
        // side. Neither of them is made here: a test that needs one on disk writes it itself.
        write_file(path, "<settings>\n  <atr name=\"version\">2.1.14</atr>\n"
                         "  <atr name=\"sct_path\">" +
                             folder +
                             "</atr>\n"
                             "  <atr name=\"sct\">plan.sct</atr>\n"
                             "  <atr name=\"gct_path\">" +
                             folder +
                             "</atr>\n"
                             "  <atr name=\"gct\">plan.gct</atr>\n</settings>\n");
    }

    // The name comes back in expected file names, such as jdoe_plan.gct for the user's own copy of
    // the settings.
    static const std::string& user_name()
    {
        static const std::string name = "jdoe";
        return name;
    }

    // Signing on means no more here than a user name in the connection settings. The record takes
    // it from there when it names the user's own gct file, so this has to come before a test
    // expects that file.
    static void sign_on(OC_Document* record)
    {
        set(record->get_settings(types::sct, {types::erp, types::TevoConnection}),
            keys::tevo_user_name, user_name());
    }

    // A failed ASSERT leaves this helper but not the test that called it: the failure is recorded
    // and the test goes on.
    static void set(sElement* element, const sKey& key, const std::string& value)
    {
        ASSERT_EQ(element->set_value(key, sValue(value.c_str())), 0);
    }
};

// ---- Addressing settings ----

TEST_F(OC_DocumentTest, SettingsPathsAreMadeOnceAndLinkedToTheMetamodel)
{
    OC_Document* record = open_record(0);
    // The 2 says how many types follow. They are steps down from the gct root, and a step that is
    // missing is made as an empty element.
    sElement* run_prog = record->get_settings(types::gct, 2, types::erp, types::run_prog);
    ASSERT_NE(run_prog, nullptr);
    EXPECT_EQ(run_prog->get_type(), types::run_prog);
    EXPECT_EQ(run_prog->get_n_members(), 0);
    sElement* erp = run_prog->get_parent();
    EXPECT_EQ(erp->get_type(), types::erp);
    EXPECT_EQ(erp->get_parent(), record->get_settings(types::gct));
    // The address has to be the same on a second request, in the counted form as well as in the
    // list form, because callers keep these elements and write to them.
    EXPECT_EQ(record->get_settings(types::gct, 2, types::erp, types::run_prog), run_prog);
    EXPECT_EQ(record->get_settings(types::gct, {types::erp}), erp);

    // The element made on request has a counterpart of its own type to fall back on, which is
    // where values it lacks are looked up.
    ASSERT_NE(run_prog->get_post_fallback(), nullptr);
    EXPECT_EQ(run_prog->get_post_fallback()->get_type(), types::run_prog);
    // With a count of 0 there is no step to take, so the root itself is the answer.
    EXPECT_EQ(record->get_settings(types::gct, 0), record->get_settings(types::gct));
    EXPECT_EQ(text(record->get_settings(types::gct), keys::version), "2.1.14");
}

// A document without files has the defaults too: its settings are linked before anything is
// read.
TEST_F(OC_DocumentTest, MissingValuesReadTheMetamodelsDefaults)
{
    make_local();
    std::filesystem::create_directories(root + "/templates");
    write_file(root + "/plan.lxd", "<settings>\n  <atr name=\"version\">2.1.14</atr>\n"
                                   "  <atr name=\"gct_path\">" +
                                       root +
                                       "/templates</atr>\n"
                                       "  <atr name=\"gct\">plan.gct</atr>\n</settings>\n");
    write_file(root + "/templates/plan.gct",
               "<settings>\n  <atr name=\"version\">2.1.14</atr>\n  <toolbars>\n"
               "    <atr name=\"standard\">0</atr>\n  </toolbars>\n</settings>\n");
    OC_Document* record = open_record(0, root + "/plan.lxd");
    const sElement* toolbars = record->get_settings(types::gct, {types::toolbars});
    EXPECT_EQ(text(toolbars, sKey("standard")), "0"); // from the file
    EXPECT_EQ(text(toolbars, sKey("status")), "1");   // from the metamodel
    // The file has no navigation_pane at all: an element made on request needs the link to the
    // defaults as much as one that was read.
    EXPECT_EQ(text(record->get_settings(types::gct, {types::navigation_pane}), sKey("tabs")),
              "top");

    OC_Document* fresh = open_record(1);
    EXPECT_EQ(text(fresh->get_settings(types::gct, {types::toolbars}), sKey("runprogram")), "1");
    EXPECT_EQ(text(fresh->get_settings(types::gct, {types::tdn}), keys::enabled), "0");
}

// A file that holds something other than settings is not ours: the document gets fresh settings,
// the user is told, and saving never replaces the file.
TEST_F(OC_DocumentTest, FileWithoutSettingsElementGivesAFreshOneAndIsKept)
{
    // The column ours tells whether the text may be replaced: blank and empty files hold nothing
    // to lose. The binary text is split after its first byte because the hex escape would
    // otherwise take in the E that follows. Its length is given as 1 + 3 + 5 + 4 = 13 bytes.
    const struct
    {
        const char* what;
        std::string text;
        bool ours;
    } cases[] = {
        {"another tree", "<something>\n  <atr name=\"version\">9</atr>\n</something>\n", false},
        {"text without tags", "PATH=/usr/bin\nexport PATH\n", false},
        {"binary without NUL", std::string("\x7f" "ELF\x02\x01\x01\xff\xfe<\x80>\x90", 13), false},
        {"blank", " \n\t\n", true},
        {"empty", "", true},
    };
    make_local();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        const std::string path = root + "/odd.lxd";
        write_file(path, c.text);
        OC_Document* record = open_record(0, path);
        const sElement* settings = record->get_settings(types::lindraldoc);
        EXPECT_EQ(settings->get_type(), types::settings);
        EXPECT_EQ(text(settings, keys::version), "2.1.14");
        EXPECT_EQ(record->is_damaged(types::lindraldoc), !c.ours);
        EXPECT_EQ(notices.size(), c.ours ? 0u : 1u);
        // The check for empty keeps the index valid when the expectation on the count has already
        // failed.
        if (!c.ours && !notices.empty()) {
            EXPECT_NE(notices[0].find(path), std::string::npos) << notices[0];
        }
        // The result counts the files that were not written: 1 for the foreign document file, 0
        // where a blank one was replaced by settings.
        EXPECT_EQ(record->save(), c.ours ? 0 : 1);
        if (c.ours)
            EXPECT_NE(read_file(path).find("<settings>"), std::string::npos);
        else
            EXPECT_EQ(read_file(path), c.text);
        // Every round uses the same slot and the same path, so the record has to go before the
        // next text is written and opened. Passing false closes it without a further save.
        core().close_document(doc(0), false);
    }
}

TEST_F(OC_DocumentTest, FileNamesPerInstallationMode)
{
    const std::string shared = root + "/shared";
    write_document(root + "/plan.lxd", shared);
    OC_Document* record = open_record(0, root + "/plan.lxd");
    sign_on(record);
    EXPECT_EQ(record->get_path_name(), root + "/plan.lxd");
    EXPECT_EQ(record->get_file_name(types::sct), shared + "/plan.sct");
    // tdn is an element inside the settings and has no file of its own, so the name is empty.
    EXPECT_EQ(record->get_file_name(types::tdn), "");

    // Central: the user's own copy once it exists, the shared file until then.
    EXPECT_EQ(record->get_file_name(types::gct), shared + "/plan.gct");
    EXPECT_TRUE(record->is_gct_from_shared());
    const std::string own = get_user_data_folder("documents") + "/jdoe_plan.gct";
    // An empty file is enough: it is the presence of the user's copy that changes the answer, not
    // its content.
    write_file(own, "");
    EXPECT_EQ(record->get_file_name(types::gct), own);

    // The user's copy is still on disk, but a local installation does not look for it and names
    // the file of the document's folder.
    make_local();
    EXPECT_EQ(record->get_file_name(types::gct), shared + "/plan.gct");

    // A document that names no folder has no settings files, never ones at the root.
    OC_Document* bare = open_record(1, root + "/bare.lxd");
    EXPECT_EQ(bare->get_file_name(types::sct), "");
    EXPECT_EQ(bare->get_file_name(types::gct), "");
}

// User names come from the back end and the settings name from the document file: the user's
// file stays in the user's folder whatever they hold.
TEST_F(OC_DocumentTest, UserSettingsFileStaysInTheUsersFolder)
{
    write_file(root + "/plan.lxd", "<settings>\n  <atr name=\"gct\">../../escape.gct</atr>\n"
                                   "  <atr name=\"gct_path\">" +
                                       root + "</atr>\n</settings>\n");
    OC_Document* record = open_record(0, root + "/plan.lxd");
    set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::tevo_user_name,
        "../../../etc/x");
    ASSERT_EQ(record->save(), 0);
    const std::string folder = get_user_data_folder("documents");
    // User and settings name are joined with an underscore and each slash becomes %2F, while the
    // dots stay. ../../../etc/x and ../../escape.gct thus give one long file name in the user's
    // folder in place of a path that climbs out of it.
    EXPECT_TRUE(FileExists(folder + "/..%2F..%2F..%2Fetc%2Fx_..%2F..%2Fescape.gct"));
    int files = 0;
    // Walks the whole scratch tree, so a second copy written anywhere else in it would raise the
    // count above 1. The comparison adds 0 or 1 for each entry.
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(top))
        files += entry.path().filename().string().find("escape") != std::string::npos;
    EXPECT_EQ(files, 1);
}

// ---- Saving ----

TEST_F(OC_DocumentTest, FirstLocalSaveMakesTemplateFilesAndWritesAllThree)
{
    make_local();
    const std::string templates = root + "/templates";
    const std::string computer = get_computer_name();
    std::filesystem::create_directories(templates);
    // The first choice for the gct file is occupied and the one for the sct file is free. The save
    // must therefore number the gct name alone, giving _plan_1.gct beside an unnumbered _plan.sct,
    // and leave the occupied file as it is.
    write_file(templates + "/" + computer + "_plan.gct", "taken");

    OC_Document* record = open_record(0, root + "/plan.lxd");
    set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::twc,
        "Tevo.Application");
    ASSERT_EQ(record->save(), 0);
    EXPECT_TRUE(notices.empty());

    const std::string sct = computer + "_plan.sct";
    const std::string gct = computer + "_plan_1.gct";
    auto document = read_tagged(root + "/plan.lxd");
    ASSERT_EQ(document->get_n_members(), 1);
    const sElement* settings = document->get_member(0);
    EXPECT_EQ(settings->get_type(), types::settings);
    // The document file holds just the names and places of the other two trees. A member here
    // would mean that parts of sct or gct had been written into it.
    EXPECT_EQ(settings->get_n_members(), 0);
    EXPECT_EQ(keys_of(settings), (std::vector<std::string>{"version", "sct", "gct", "gct_path",
                                                           "sct_path", "source"}));
    EXPECT_EQ(text(settings, keys::sct), sct);
    EXPECT_EQ(text(settings, keys::gct), gct);
    // The folder is stored in the form that get_root_unc_path gives, not as the plain path the
    // test used to create it.
    EXPECT_EQ(text(settings, keys::sct_path), get_root_unc_path() + "/templates");
    EXPECT_EQ(text(settings, keys::gct_path), get_root_unc_path() + "/templates");
    EXPECT_EQ(text(settings, keys::source), computer);

    // The value set before the save belongs to the sct tree, so finding it in that file shows that
    // each tree went to its own.
    EXPECT_NE(read_file(templates + "/" + sct).find("Tevo.Application"), std::string::npos);
    EXPECT_NE(read_file(templates + "/" + gct).find("<settings>"), std::string::npos);
    EXPECT_EQ(read_file(templates + "/" + computer + "_plan.gct"), "taken");
}

// A document file is not to choose where the program writes: whatever folder and names it gives
// for its settings, they are written to the templates folder under a name made safe, the file it
// named stays as it was, and from then on the document names the file written.
TEST_F(OC_DocumentTest, LocalSaveWritesTheSettingsOnlyIntoTheTemplatesFolder)
{
    const std::string templates = root + "/templates";
    // The victim columns are where the document's entries lead, the written columns what is
    // expected in the templates folder. In the last row ../../victim.sct climbs from
    // root/templates to top and ../victim.gct to root; with each slash turned into %2F both become
    // plain names inside templates.
    const struct
    {
        const char* what;
        std::string folder; // the document's sct_path and gct_path
        std::string sct, gct;
        std::string victim_sct, victim_gct; // what the document points at
        std::string written_sct, written_gct;
    } cases[] = {
        {"another folder", top + "/elsewhere", "plan.sct", "plan.gct", top + "/elsewhere/plan.sct",
         top + "/elsewhere/plan.gct", "plan.sct", "plan.gct"},
        {"the user's own files", top + "/home", ".bashrc", ".profile", top + "/home/.bashrc",
         top + "/home/.profile", ".bashrc", ".profile"},
        {"names leading out", templates, "../../victim.sct", "../victim.gct", top + "/victim.sct",
         root + "/victim.gct", "..%2F..%2Fvictim.sct", "..%2Fvictim.gct"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_local();
        std::filesystem::create_directories(c.folder);
        std::filesystem::create_directories(templates);
        write_file(root + "/plan.lxd",
                   "<settings>\n  <atr name=\"sct_path\">" + c.folder + "</atr>\n  <atr name=\"sct\">" +
                       c.sct + "</atr>\n  <atr name=\"gct_path\">" + c.folder +
                       "</atr>\n  <atr name=\"gct\">" + c.gct + "</atr>\n</settings>\n");
        // Settings text, so that only where they are written keeps the files whole.
        const std::string kept = "<settings>\n  <atr name=\"version\">2.1.14</atr>\n</settings>\n";
        write_file(c.victim_sct, kept);
        write_file(c.victim_gct, kept);
        // Both trees are changed after opening, with a server in sct and a switch in gct, so the
        // files written can be told from the ones that were there.
        OC_Document* record = open_record(0, root + "/plan.lxd");
        set(record->get_settings(types::sct, {types::tdn}), keys::server, "portal");
        set(record->get_settings(types::gct, {types::tdn}), keys::enabled, "1");
        record->save();
        EXPECT_EQ(read_file(c.victim_sct), kept);
        EXPECT_EQ(read_file(c.victim_gct), kept);
        EXPECT_NE(read_file(templates + "/" + c.written_sct).find("portal"), std::string::npos);
        EXPECT_NE(read_file(templates + "/" + c.written_gct).find("<tdn>"), std::string::npos);
        core().close_document(doc(0), false);

        // The document was rewritten with the new names, and reading it back must not encode them
        // again: a name that already holds %2F is found under exactly that name.
        OC_Document* reopened = open_record(0, root + "/plan.lxd");
        EXPECT_EQ(reopened->get_file_name(types::sct), templates + "/" + c.written_sct);
        EXPECT_EQ(text(reopened->get_settings(types::sct, {types::tdn}), keys::server), "portal");
        EXPECT_EQ(text(reopened->get_settings(types::gct, {types::tdn}), keys::enabled), "1");
        core().close_document(doc(0), false);
        // Each round starts without files from the one before, so a name is never taken already.
        std::filesystem::remove_all(templates);
    }
}

TEST_F(OC_DocumentTest, CentralSaveWritesOnlyTheUsersCopy)
{
    const std::string shared = root + "/shared";
    std::filesystem::create_directories(shared);
    write_document(root + "/plan.lxd", shared);
    // The user name comes from the shared sct file, so this test needs no sign_on call: the record
    // learns from that file whose copy of gct to look for.
    const std::string sct_text = "<settings>\n  <atr name=\"version\">2.1.14</atr>\n  <erp>\n"
                                 "    <TevoConnection>\n      <atr name=\"tevo_user_name\">jdoe"
                                 "</atr>\n    </TevoConnection>\n  </erp>\n</settings>\n";
    const std::string gct_text = "<settings>\n  <atr name=\"version\">2.1.14</atr>\n  <tdn>\n"
                                 "    <atr name=\"enabled\">1</atr>\n  </tdn>\n</settings>\n";
    write_file(shared + "/plan.sct", sct_text);
    write_file(shared + "/plan.gct", gct_text);
    const std::string document_text = read_file(root + "/plan.lxd");

    OC_Document* record = open_record(0, root + "/plan.lxd");
    EXPECT_EQ(text(record->get_settings(types::gct, {types::tdn}), keys::enabled), "1");
    EXPECT_TRUE(record->is_gct_from_shared());
    set(record->get_settings(types::gct, {types::tdn}), keys::enabled, "0");
    set(record->get_settings(types::sct, {types::tdn}), keys::server, "changed");
    // The result is 0 although the change to sct reaches no file: leaving the shared files alone
    // is the rule in a central installation and does not count as a failed write.
    ASSERT_EQ(record->save(), 0);

    const std::string own = get_user_data_folder("documents") + "/jdoe_plan.gct";
    ASSERT_TRUE(FileExists(own));
    EXPECT_NE(read_file(own).find("<tdn>"), std::string::npos);
    // All three shared files are compared as whole text, so even a rewrite with equal settings in
    // another layout would be noticed.
    EXPECT_EQ(read_file(shared + "/plan.gct"), gct_text);
    EXPECT_EQ(read_file(shared + "/plan.sct"), sct_text);
    EXPECT_EQ(read_file(root + "/plan.lxd"), document_text);

    // From now on the user's copy is read.
    OC_Document* again = open_record(1, root + "/plan.lxd");
    EXPECT_EQ(text(again->get_settings(types::gct, {types::tdn}), keys::enabled), "0");
    EXPECT_FALSE(again->is_gct_from_shared());
}

// The shared settings of a central installation hold the work bar of every user: the copy a user
// gets loses the shortcuts whose targets are gone, when the installation says so.
TEST_F(OC_DocumentTest, SharedWorkBarLosesDeadShortcutsInTheUsersCopy)
{
    const std::string shared = root + "/shared";
    std::filesystem::create_directories(shared);
    write_document(root + "/plan.lxd", shared);
    write_file(root + "/Lindral.ini", "[Settings]\nAutoRemoveShortcuts=1\n");
    // This target exists and the one called gone is never made, so exactly one of the two
    // shortcuts below is dead.
    write_file(top + "/tool", "");
    const std::string gct_text =
        "<settings>\n  <shortcutbar>\n    <group>\n"
        "      <shortcut>\n        <atr name=\"description\">gone</atr>\n"
        "        <external_application>\n          <atr name=\"argument\">" +
        top +
        "/gone</atr>\n        </external_application>\n      </shortcut>\n"
        "      <shortcut>\n        <atr name=\"description\">tool</atr>\n"
        "        <external_application>\n          <atr name=\"argument\">" +
        top +
        "/tool</atr>\n        </external_application>\n      </shortcut>\n"
        "    </group>\n  </shortcutbar>\n</settings>\n";
    write_file(shared + "/plan.gct", gct_text);

    OC_Document* record = open_record(0, root + "/plan.lxd");
    // The sign-on comes before gct is first asked for, because a settings file is read at the
    // first request for its tree.
    sign_on(record);
    const sElement* group = record->get_settings(types::gct, {types::shortcutbar, types::group});
    // The shortcut with the missing target stood first. Once it is dropped, the one for tool moves
    // up to index 0.
    ASSERT_EQ(group->get_n_members(), 1);
    EXPECT_EQ(text(group->get_member(0), keys::description), "tool");
    // The pruning touches the tree in memory: the shared file keeps both shortcuts, as another
    // user may still reach the target.
    EXPECT_EQ(read_file(shared + "/plan.gct"), gct_text);
}

TEST_F(OC_DocumentTest, ReopenedDocumentHasEverySettingItWasSavedWith)
{
    make_local();
    const std::string path = root + "/plan.lxd";
    {
        OC_Document* record = open_record(0, path);
        set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::tw_version,
            "T4.1");
        set(record->get_settings(types::sct, {types::pmx, types::dataset}), keys::company, "100");
        set(record->get_settings(types::gct, {types::toolbars}), sKey("standard"), "0");
        set(record->get_settings(types::gct, {types::general, types::cache}), keys::cache_directory,
            "PC_4");
        // The list puts the newest program first, so of these two calls the second one,
        // tccom1500m000, has to come back at index 0.
        record->add_run_program("tdsls4100m000");
        record->add_run_program("tccom1500m000");
        ASSERT_EQ(record->save(), 0);
        // Closed before it is opened again, so the values checked below come from the files and
        // not from the first record's trees.
        core().close_document(doc(0), false);
    }
    OC_Document* reopened = open_record(1, path);
    EXPECT_EQ(text(reopened->get_settings(types::sct, {types::erp, types::TevoConnection}),
                   keys::tw_version),
              "T4.1");
    EXPECT_EQ(reopened->get_dataset_value(keys::company), "100");
    EXPECT_EQ(text(reopened->get_settings(types::gct, {types::toolbars}), sKey("standard")), "0");
    // This value was never set. It still reads as the default after a reload, although its
    // neighbour in the same element was saved.
    EXPECT_EQ(text(reopened->get_settings(types::gct, {types::toolbars}), sKey("status")), "1");
    EXPECT_EQ(text(reopened->get_settings(types::gct, {types::general, types::cache}),
                   keys::cache_directory),
              "PC_4");
    const sElement* programs = reopened->get_run_programs();
    ASSERT_EQ(programs->get_n_members(), 2);
    EXPECT_EQ(text(programs->get_member(0), keys::id), "tccom1500m000");
    EXPECT_EQ(text(programs->get_member(1), keys::id), "tdsls4100m000");
    // The release is not stored by itself: it is worked out from the client version T4.1 that was
    // read back.
    EXPECT_TRUE(reopened->is_release4());
}

// Settings are the user's data: a file that does not read whole is reported and is never
// replaced by the part that was read.
TEST_F(OC_DocumentTest, SettingsFileNotReadWholeIsReportedAndKept)
{
    make_local();
    const std::string templates = root + "/templates";
    std::filesystem::create_directories(templates);
    write_document(root + "/plan.lxd", templates);
    // The text breaks off inside the id of a run program. The toolbars element before the break is
    // complete, which is why its value can still be read below even though the file counts as
    // damaged.
    const std::string cut = "<settings>\n  <atr name=\"version\">2.1.14</atr>\n  <toolbars>\n"
                            "    <atr name=\"standard\">0</atr>\n  </toolbars>\n  <erp>\n"
                            "    <run_prog>\n      <item>\n        <atr name=\"id\">tdsl";
    write_file(templates + "/plan.gct", cut);
    std::filesystem::create_directories(templates + "/plan.sct"); // exists, cannot be read

    OC_Document* record = open_record(0, root + "/plan.lxd");
    EXPECT_EQ(text(record->get_settings(types::gct, {types::toolbars}), sKey("standard")), "0");
    EXPECT_TRUE(record->is_damaged(types::gct));
    // One notice so far, although both files are bad: each is read when its tree is first asked
    // for, so the sct file is reported by the next request.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(templates + "/plan.gct"), std::string::npos) << notices[0];
    record->get_settings(types::sct);
    EXPECT_TRUE(record->is_damaged(types::sct));
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_NE(log_text().find(templates + "/plan.gct"), std::string::npos);

    notices.clear();
    // Changes the gct tree, so that the save has something new which it must not put in place of
    // the damaged file.
    record->add_run_program("tccom1500m000");
    // Two files are held back, sct and gct, and each is reported again, since the notices were
    // cleared before.
    EXPECT_EQ(record->save(), 2);
    EXPECT_EQ(read_file(templates + "/plan.gct"), cut);
    EXPECT_TRUE(std::filesystem::is_directory(templates + "/plan.sct"));
    EXPECT_EQ(notices.size(), 2u);
    // Damage is noted for each file by itself. The document file was read whole, is not held back
    // by the other two, and still names its gct file.
    EXPECT_FALSE(record->is_damaged(types::lindraldoc));
    EXPECT_NE(read_file(root + "/plan.lxd").find("plan.gct"), std::string::npos);
}

TEST_F(OC_DocumentTest, FailedWriteIsReported)
{
    make_local();
    // The folders of this path are never made, so opening gives a record with fresh settings and
    // the write of the document file is bound to fail.
    OC_Document* record = open_record(0, top + "/no/such/folder/plan.lxd");
    EXPECT_EQ(record->save(), 1); // the templates folder exists, the document's does not
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(top + "/no/such/folder/plan.lxd"), std::string::npos);

    notices.clear();
    // A record opened without a path carries a placeholder in its place. Saving must refuse with a
    // notice and not create a file of that name.
    OC_Document* unnamed = open_record(1);
    EXPECT_EQ(unnamed->save(), 1);
    EXPECT_FALSE(FileExists(OC_Document::placeholder_path));
    EXPECT_EQ(notices.size(), 1u);
}

// The box that tells of a failed save runs an event loop, in which the user may reach the
// document again: by then its work tree has its user node back.
TEST_F(OC_DocumentTest, AFailedSaveTellsOfItOnceTheUserNodeIsBack)
{
    make_local();
    Links links;
    lxTree tree;
    OC_Document* record = open_record(0, top + "/no/such/folder/plan.lxd");
    record->set_links(&links);
    sign_on(record);
    record->attach_tree(&tree);
    sElement* user_node = record->get_user_node();
    ASSERT_NE(user_node, nullptr);
    // One entry is added for each notice, so the comparison with a single true also proves that
    // the user was told once.
    std::vector<bool> node_in_tree;
    // Stands in for the message box and looks at the tree at the very moment of the notice. The
    // link is checked from both ends, from the node to its parent and from the root to its member,
    // as a node put back halfway would pass one of them.
    const ScopedService<NoticeTarget> boxes(notice_target(), [&](const std::string& text) {
        notices.push_back(text);
        node_in_tree.push_back(user_node->get_parent() == tree.get_root() &&
                               tree.get_root()->get_member(types::user_node) == user_node);
    });
    EXPECT_EQ(record->save(), 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(top + "/no/such/folder/plan.lxd"), std::string::npos);
    EXPECT_EQ(node_in_tree, std::vector<bool>{true});
    // After the box the notices go where they went before.
    notices.clear();
    // boxes is still in force, so this text has to arrive through the lambda: whatever the save
    // did with the target while it ran, the lambda is in its place again.
    show_notice("later");
    EXPECT_EQ(notices, std::vector<std::string>{"later"});
    // The record lives longer than this local tree, so it is detached before the tree goes.
    record->attach_tree(nullptr);
}

TEST_F(OC_DocumentTest, SettingsNestedTooDeepToReadBackAreNotSavedAndTheFileIsKept)
{
    make_local();
    const std::string elsewhere = top + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    write_document(root + "/plan.lxd", elsewhere);
    const std::string stored = "<settings>\n  <atr name=\"version\">2.1.14</atr>\n</settings>\n";
    write_file(elsewhere + "/plan.sct", stored);
    OC_Document* record = open_record(0, root + "/plan.lxd");
    sElement* e = record->get_settings(types::sct);
    // Adds max_depth levels below the settings root. Counting the root, the tree is one level
    // deeper than the limit, so a file written from it could not be read back.
    for (int level = 0; level < TaggedDataReader::max_depth; ++level) {
        auto* child = new sElement(sType("nested"));
        ASSERT_EQ(e->insert(child), 0);
        e = child;
    }
    // Drops what opening may have reported, so that the one notice expected below is the one from
    // the save.
    notices.clear();
    // Just the sct tree is too deep, so one file is counted as not written.
    EXPECT_EQ(record->save(), 1);
    EXPECT_EQ(read_file(elsewhere + "/plan.sct"), stored);
    // A local save writes the settings into the templates folder: nothing was written there.
    EXPECT_FALSE(std::filesystem::exists(root + "/templates/plan.sct"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("/plan.sct"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("nested too deeply"), std::string::npos) << notices[0];
}

// ---- The work tree ----

TEST_F(OC_DocumentTest, WorkTreeKeepsItsUserNodeThroughSaveAndComesBack)
{
    make_local();
    const std::string path = root + "/plan.lxd";
    Links links;
    lxTree tree;
    OC_Document* record = open_record(0, path);
    record->set_links(&links);
    sign_on(record);
    record->attach_tree(&tree);
    sElement* user_node = record->get_user_node();
    ASSERT_NE(user_node, nullptr);
    EXPECT_EQ(user_node->get_parent(), tree.get_root());
    // attach_tree made the node from the signed-on user, and its description was obtained through
    // links, which must therefore be set before the tree is attached.
    EXPECT_EQ(text(user_node, keys::description), "Name of jdoe");
    EXPECT_EQ(text(user_node, keys::id), "1");
    EXPECT_EQ(text(user_node, keys::object_type), "user"); // its definition in the metamodel

    ASSERT_EQ(record->save(), 0);
    // The same node, by address, stands under the tree's root again after the save. It was written
    // as part of the settings, yet the settings keep none of it: their work_tree is empty below,
    // so the node is not left in two places.
    EXPECT_EQ(tree.get_root()->get_member(types::user_node), user_node);
    EXPECT_EQ(tree.get_root()->get_n_members(), 1);
    const std::string gct = read_file(record->get_file_name(types::gct));
    EXPECT_NE(gct.find("<work_tree>"), std::string::npos);
    EXPECT_NE(gct.find("<user_node>"), std::string::npos);
    EXPECT_EQ(record->get_settings(types::gct, {types::work_tree})->get_n_members(), 0);
    core().close_document(doc(0), false);

    // Reopened, the tree is built from the saved user node and the refresher is told.
    struct Refreshes : sSubscriber
    {
        void process(sEvent& event) override
        {
            // The stamp says which record an event belongs to; keeping them all also shows how
            // many events came.
            stamps.push_back(long(event.get_value(keys::stamp)));
        }
        std::vector<long> stamps;
    } refreshes;
    // Subscribed after the first record was closed, so its events are not among those counted.
    refreshes.subscribe(types::refresh_event, nullptr);
    lxTree second;
    OC_Document* reopened = open_record(1, path);
    // With a third record active, an event that carried the active record's stamp instead of the
    // reopened one's would show as a wrong identity below.
    open_record(2); // active, while the reopened document binds its tree
    reopened->attach_tree(&second);
    ASSERT_NE(reopened->get_user_node(), nullptr);
    // The reopened record got neither links nor a sign-on here, so this name can come from nothing
    // but the saved file.
    EXPECT_EQ(text(reopened->get_user_node(), keys::description), "Name of jdoe");
    EXPECT_EQ(refreshes.stamps, std::vector<long>{reopened->get_identity()});
}

// ---- Cached answers of the back end ----

TEST_F(OC_DocumentTest, CompanyDescriptionIsAskedOnceEvenWhenEmpty)
{
    Links links;
    OC_Document* record = open_record(0);
    record->set_links(&links);
    EXPECT_EQ(record->get_company(), 7);
    EXPECT_EQ(record->get_company(), 7);
    // The back end's empty description is answered as a single blank, and the second call must
    // take that from the cache instead of asking again.
    EXPECT_EQ(record->get_company_description(), " ");
    EXPECT_EQ(record->get_company_description(), " ");
    EXPECT_EQ(links.description_asked, 1);
    // Four calls so far led to two questions, one for the company and one for its description.
    EXPECT_EQ(links.asked, 2); // the company and its description, each once

    links.description = "Main company";
    links.changed_company = 9;
    StatusPaneRecorder panes;
    // The new company number must also drop the description kept for the old one, otherwise the
    // blank would be answered for company 9.
    record->update_company();
    EXPECT_EQ(record->get_company(), 9);
    EXPECT_EQ(record->get_company_description(), "Main company");
    EXPECT_TRUE(panes.texts.empty()); // no ERP node is selected

    // With -1 the link reports no change. It must not be stored as a company number, so 9 stays.
    links.changed_company = -1; // the same company again
    record->update_company();
    EXPECT_EQ(record->get_company(), 9);
}

TEST_F(OC_DocumentTest, ReleaseComesFromTheClientVersion)
{
    // Both the letter and the digit count: T5 has the letter alone and 4.1 the digit alone, and
    // neither is release 4.
    const struct
    {
        const char* version;
        bool release4;
    } cases[] = {{"T4.1", true}, {"R5", false}, {"T5", false}, {"4.1", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        OC_Document* record = open_record(0);
        sElement* connection =
            record->get_settings(types::sct, {types::erp, types::TevoConnection});
        set(connection, keys::tw_version, c.version);
        // The version is changed after this first answer to see whether it was kept. T4.1 stays
        // true although R5 is stored now, and R5 stays false although T4 is stored. For the empty
        // version nothing was kept, so T4 is read and gives true.
        EXPECT_EQ(record->is_release4(), c.release4);
        set(connection, keys::tw_version, c.release4 ? "R5" : "T4");
        // Cached once read; an empty version is read again.
        EXPECT_EQ(record->is_release4(), c.release4 || *c.version == 0);
        // Without the kept answer the second version counts. It was chosen as the opposite of the
        // first, so the result turns round in every row.
        record->reset_release();
        EXPECT_EQ(record->is_release4(), !c.release4);
        core().close_document(doc(0), false);
    }
}

TEST_F(OC_DocumentTest, RunProgramListKeepsOneCopyAndTheNewestFifteen)
{
    OC_Document* record = open_record(0);
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int i = 1; i <= 16; ++i)
        record->add_run_program("p" + std::to_string(i));
#pragma GCC diagnostic pop
    // Sixteen additions leave p16 to p2, as p1 falls off the end. Adding p10 again moves it to the
    // front and takes out its old place, so the length stays 15 and p2 is not pushed out.
    record->add_run_program("p10");
    const sElement* list = record->get_run_programs();
    ASSERT_EQ(list->get_n_members(), 15);
    const char* want[] = {"p10", "p16", "p15", "p14", "p13", "p12", "p11", "p9",
                          "p8",  "p7",  "p6",  "p5",  "p4",  "p3",  "p2"};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->get_member(i)->get_type(), types::item);
        EXPECT_EQ(text(list->get_member(i), keys::id), want[i]);
    }
    // Adding the program that is first already changes nothing: p16 is still second. The list
    // pointer taken earlier remains usable, since items change inside the same element.
    record->add_run_program("p10");
    EXPECT_EQ(list->get_n_members(), 15);
    EXPECT_EQ(text(list->get_member(1), keys::id), "p16");
}

TEST_F(OC_DocumentTest, NavigatorServerWithoutColonHasNoPort)
{
    // Without a colon neither part is taken, so portal alone gives an empty host. With :8080 a
    // port is found but no host, and that is not enough to replace the stored server.
    const struct
    {
        const char* server;
        const char* host;
        const char* port;
        const char* stored;
    } cases[] = {
        {"portal:8080", "portal", "8080", "portal:8080"},
        {"portal", "", "", "old:81"},
        {":8080", "", "8080", "old:81"},
        {"", "", "", "old:81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        Links links;
        links.server = c.server;
        OC_Document* record = open_record(0);
        record->set_links(&links);
        set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::tw_version,
            "R5");
        sElement* tdn = record->get_settings(types::sct, {types::tdn});
        set(tdn, keys::server, "old");
        set(tdn, keys::port, "81");
        EXPECT_EQ(record->get_navigator_host(), c.host);
        EXPECT_EQ(record->get_navigator_port(), c.port);
        record->update_navigator_server();
        // The settings were filled with old and 81 beforehand, so a row that stores nothing can be
        // told from one that clears the values. Only the complete portal:8080 replaces them.
        EXPECT_EQ(text(tdn, keys::server) + ":" + text(tdn, keys::port), c.stored);
        // links belongs to this round of the loop, so the record lets go of it before the round
        // ends.
        record->set_links(nullptr);
        core().close_document(doc(0), false);
    }
}

TEST_F(OC_DocumentTest, DatasetTextLeavesTheUserOutForACommandLineSignOn)
{
    Links links;
    OC_Document* record = open_record(0);
    record->set_links(&links);
    sElement* dataset = record->get_settings(types::sct, {types::pmx, types::dataset});
    set(dataset, keys::user, "jdoe");
    set(dataset, keys::company, "100");
    set(dataset, keys::model, "M1");
    const std::string text = record->get_dataset_text();
    EXPECT_NE(text.find("<dataset>"), std::string::npos) << text;
    EXPECT_NE(text.find("<atr name=\"user\">jdoe</atr>"), std::string::npos) << text;
    EXPECT_NE(text.find("<atr name=\"company\">100</atr>"), std::string::npos) << text;
    // This key was never set, yet it appears with an empty value: the text lists keys of the
    // dataset even when they have none.
    EXPECT_NE(text.find("<atr name=\"optimization.phase\"></atr>"), std::string::npos) << text;

    // The setting reaches the links that are already attached, which are made lenient by the same
    // call.
    record->set_command_line_sign_on();
    EXPECT_TRUE(links.lenient);
    // The user is left out when the text is built. The search is for the quoted name, so the whole
    // entry has to be absent and not just its value.
    EXPECT_EQ(record->get_dataset_text().find("\"user\""), std::string::npos);
    EXPECT_EQ(record->get_dataset_value(keys::model), "M1");
}

TEST_F(OC_DocumentTest, CurrentDateIsAskedOnce)
{
    Links links;
    OC_Document* record = open_record(0);
    // The -1 given without links is not kept as the date, otherwise the first question after
    // set_links would never be asked.
    EXPECT_EQ(record->get_current_date(), -1); // offline
    record->set_links(&links);
    EXPECT_EQ(record->get_current_date(), 730000);
    EXPECT_EQ(record->get_current_date(), 730000);
    // Three calls, one question: the offline call had nobody to ask and the last one was answered
    // from the cache.
    EXPECT_EQ(links.asked, 1);
}

// ---- Cache folders ----

TEST_F(OC_DocumentTest, EveryRecordHasACacheFolderOfItsOwn)
{
    make_local();
    const std::string cache = root + "/cache";
    OC_Document* first = open_record(0);
    OC_Document* second = open_record(1);
    const std::string first_folder = first->get_cache_directory();
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // that the folder begins with this path.
    EXPECT_EQ(first_folder.rfind(cache + "/temp/", 0), 0u) << first_folder;
    EXPECT_NE(second->get_cache_directory(), first_folder);
    EXPECT_TRUE(DirectoryExists(first_folder));
    EXPECT_EQ(first->get_cache_directory(), first_folder); // stable

    // Named documents use the folder their settings name; two that name the same one (an
    // unreadable cache counter gives every document the same name) are kept apart.
    OC_Document* named = open_record(2, root + "/a.lxd");
    OC_Document* copy = open_record(3, root + "/b.lxd");
    for (OC_Document* record : {named, copy})
        set(record->get_settings(types::gct, {types::general, types::cache}), keys::cache_directory,
            "PC_0");
    // The first record to ask gets the plain name. The second finds it held and has its identity
    // added, so a record with identity 4 would get PC_0_4. Changing the order of these two lines
    // would swap the folders.
    EXPECT_EQ(named->get_cache_directory(), cache + "/PC_0");
    EXPECT_EQ(copy->get_cache_directory(), cache + "/PC_0_" + std::to_string(copy->get_identity()));
    EXPECT_EQ(named->get_cache_directory(), cache + "/PC_0"); // stable
    set(named->get_settings(types::gct, {types::general, types::cache}), keys::cache_directory,
        "../../outside");
    // A new name in the settings is followed at the next request. Its slashes become %2F, so the
    // folder stays directly below the cache however the name tries to climb.
    EXPECT_EQ(named->get_cache_directory(), cache + "/..%2F..%2Foutside");
}

// Identities start again at 1 in every run: a folder named by one alone would hand a new
// document the menus an earlier run (or another running copy) cached there.
TEST_F(OC_DocumentTest, UnnamedDocumentsCacheFolderIsNoneThatAnotherRunLeft)
{
    make_local();
    const std::string temp = root + "/cache/temp";
    OC_Document* probe = open_record(0);
    std::vector<std::string> left;
    // Identities go up with each record, so the probe's identity plus 20 reaches past the one the
    // next record will get. Whichever number that is, a folder named by it alone exists already
    // and holds a menu.
    for (int n = 1; n <= probe->get_identity() + 20; ++n) {
        left.push_back(temp + "/" + std::to_string(n));
        std::filesystem::create_directories(left.back() + "/erpNodes");
        write_file(left.back() + "/erpNodes/menu.xml", "<menu>another run's</menu>");
    }
    core().close_document(doc(0), false);

    OC_Document* record = open_record(1);
    const std::string folder = record->get_cache_directory();
    ASSERT_FALSE(folder.empty());
    for (const std::string& other : left)
        EXPECT_NE(folder, other);
    // Has to be checked before the next request, which creates erpNodes inside this folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    const std::string menus = record->get_cache_directory(keys::erp_nodes_directory);
    EXPECT_EQ(menus, folder + "/erpNodes");
    EXPECT_TRUE(std::filesystem::is_empty(menus));

    // The folder is the record's alone: it goes with the record, and the others stay.
    write_file(menus + "/menu.xml", "<menu/>");
    core().close_document(doc(1), false);
    // The folder is removed together with the menu just written into it, so the removal has to
    // cope with content.
    EXPECT_FALSE(FileExists(folder));
    for (const std::string& other : left)
        EXPECT_TRUE(FileExists(other + "/erpNodes/menu.xml")) << other;
}

TEST_F(OC_DocumentTest, CachePlacesResolveBelowTheirOwnRecord)
{
    make_local();
    const std::string cache = root + "/cache";
    OC_Document* first = open_record(0);
    OC_Document* second = open_record(1); // active
    const std::string own = first->get_cache_directory();
    // The active record is the second one, yet a request to first answers below the folder of
    // first.
    EXPECT_EQ(first->get_cache_directory(keys::erp_nodes_directory), own + "/erpNodes");
    EXPECT_TRUE(DirectoryExists(own + "/erpNodes"));

    // A place is given no record. It resolves through the active one, which is why the expected
    // path lies in the folder of second.
    lxPlace active_place("", keys::pxb_nodes_directory);
    EXPECT_EQ(std::string(active_place.get_path()), second->get_cache_directory() + "/pxbNodes");
    // first remains open but does not become active by this, so the next place finds no record to
    // lie in.
    core().close_document(doc(1), false);
    lxPlace none("", keys::pxb_nodes_directory);
    EXPECT_EQ(std::string(none.get_path()), ""); // no active record
}

TEST_F(OC_DocumentTest, NoCachePlaceGivesNoFolder)
{
    // A central installation whose user has no data folder.
    write_file(top + "/not-a-folder", "");
    ::setenv("XDG_DATA_HOME", (top + "/not-a-folder/data").c_str(), 1);
    // Opened after the variable was set. A data folder below a regular file cannot be created, so
    // the record has no place for its cache.
    OC_Document* record = open_record(0, root + "/a.lxd");
    EXPECT_EQ(record->get_cache_directory(), "");
    EXPECT_EQ(record->get_cache_directory(keys::erp_nodes_directory), "");
    lxPlace place("x.txt", types::help_file);
    // Without a folder the whole path is empty. The bare name x.txt would be taken as relative to
    // the working directory.
    EXPECT_EQ(std::string(place.get_path()), "");
}

// ---- The client configuration ----

TEST_F(OC_DocumentTest, ClientConfigurationFillsTheConnectionSettings)
{
    const std::string twc = top + "/prod.twc";
    write_file(twc, "[ApplicationServer]\ntse=tse6\ntshell=bshell\ncommand=cmd -x\n"
                    "[Remote]\nhostname=erp-host\n");
    OC_Document* record = open_record(0);
    sElement* connection = record->get_settings(types::sct, {types::erp, types::TevoConnection});
    set(connection, keys::twc_filename, twc);
    set(connection, keys::tevo_host_name, "old-host");
    // The host set before is replaced by the one in the file, and the four settings checked below
    // are drawn from two different sections of it.
    record->read_client_configuration();
    EXPECT_EQ(text(connection, keys::tevo_host_name), "erp-host");
    EXPECT_EQ(text(connection, keys::tevo_tse), "tse6");
    EXPECT_EQ(text(connection, keys::tevo_tshell), "bshell");
    EXPECT_EQ(text(connection, keys::tevo_command), "cmd -x");

    set(connection, keys::twc_filename, top + "/missing.twc");
    // The file does not exist, so the host name is emptied: neither erp-host from the file before
    // nor any older value is left standing for a server that nothing names now.
    record->read_client_configuration();
    EXPECT_EQ(text(connection, keys::tevo_host_name), "");
}

// ---- Parts of the record ----

TEST_F(OC_DocumentTest, RecordOwnsItsObjectsFilterAndDiagramDocument)
{
    OC_Document* record = open_record(0);
    ASSERT_NE(record->get_container(), nullptr);
    // The link goes both ways: the container belongs to the record and knows it, which is how
    // objects inside it find their document.
    EXPECT_EQ(record->get_container()->get_document(), record);
    EXPECT_EQ(record->get_container()->get_type(), types::object_container);
    ASSERT_NE(record->get_filter(), nullptr);
    EXPECT_EQ(record->get_filter_settings(),
              record->get_settings(types::gct, {types::pmx, types::filter}));
    EXPECT_EQ(record->get_path_name(), OC_Document::placeholder_path);
    // Counts the elements alive in the whole program. Closing the record must lower it, and as
    // other elements live on, the test asks for fewer and not for an exact number.
    const long before = sElement::get_count();
    core().close_document(doc(0), false);
    EXPECT_LT(sElement::get_count(), before);
}

TEST_F(OC_DocumentTest, ADyingWorkTreeUnbindsTheRecordItBelongsTo)
{
    OC_Document* record = open_record(0);
    Frame frame;
    frame.active_child = doc(0);
    // The frame is installed before any tree is made, because a tree takes the stamp of the record
    // that is active when it is constructed.
    const ScopedService<FrameLink*> framed(ObjectCore::frame_link(), &frame);
    ASSERT_EQ(core().get_active_document(), record);
    lxTree kept;
    {
        lxTree tree; // stamped with the active record
        record->attach_tree(&tree);
        EXPECT_EQ(record->get_tree(), &tree);
        EXPECT_NE(record->get_user_node(), nullptr);
    }
    EXPECT_EQ(record->get_tree(), nullptr);
    // Nothing of the record points into the dead tree: its nodes are gone...
    EXPECT_EQ(record->get_user_node(), nullptr);
    EXPECT_EQ(record->get_pxb_root(), nullptr);
    EXPECT_EQ(record->get_erp_root(), nullptr);
    // ...and events for the record reach controllers that no longer walk it (ASan would tell).
    for (const sType& type :
         {types::open_user, types::open_erp_event, types::expand_all_event, types::collapse_all_event,
          types::lx_history_event, types::synchronize_core_event, types::synchronize_nodes_event,
          types::workitems_menu_event, types::view_process}) {
        SCOPED_TRACE(static_cast<const char*>(type));
        sEvent event(type);
        // Handed over to the event by the insert below, so the test does not delete it.
        auto* context = new sElement(types::context);
        static_cast<void>(context->set_value(keys::type, sValue("user")));
        static_cast<void>(context->set_value(keys::id, sValue("1")));
        ASSERT_EQ(event.insert(context), 0);
        // The stamp marks the event as meant for this record, so that it gets as far as its
        // controllers and their handling without a tree is really tried.
        record->stamp(&event);
        record->publish(event);
    }

    // kept was made while the same record was active, so it carries the same stamp as other. The
    // dying tree must be recognised by its address: going by the stamp alone would unbind kept.
    record->attach_tree(&kept);
    {
        lxTree other; // the same stamp, but not the record's tree
    }
    EXPECT_EQ(record->get_tree(), &kept);
    record->attach_tree(nullptr);
}

TEST_F(OC_DocumentTest, RecordOwnsItsErpLinkAndControllersAndItsObjectsFindItsOwnLink)
{
    lxTree tree;
    OC_Document* a = open_record(0);
    EXPECT_EQ(a->get_erp_link().get_owner(), a);
    // The link has its host from the start, even though there is no automation link yet to ask
    // through.
    ASSERT_NE(a->get_erp_link().get_host(), nullptr);
    // Without an automation link the link asks nothing.
    EXPECT_EQ(a->get_erp_link().get_company(), -1);
    EXPECT_EQ(a->get_company(), -1);
    // The controllers work on the tree, so there are none until one is attached.
    EXPECT_EQ(a->get_erp_controller(), nullptr);
    a->attach_tree(&tree);
    EXPECT_NE(a->get_erp_controller(), nullptr);
    EXPECT_NE(a->get_user_controller(), nullptr);

    OC_Document* b = open_record(1);
    Frame frame;
    frame.active_child = doc(1);
    // Makes b the active record, so that a lookup which went through the active one would give the
    // wrong link for an object of a.
    const ScopedService<FrameLink*> framed(ObjectCore::frame_link(), &frame);
    ASSERT_EQ(core().get_active_document(), b);
    auto* folder = new erpFolderObject();
    // The container takes the folder in and ties it to its record, which is what get_document
    // answers from below.
    ASSERT_EQ(a->get_container()->insert(folder), 0);
    ASSERT_EQ(folder->get_document(), a);
    EXPECT_EQ(erpObject::find_link(folder->get_document()), &a->get_erp_link());
    EXPECT_EQ(erpObject::find_link(b), &b->get_erp_link());
    // Without a document there is no link, and the lookup does not fall back on the active record
    // b.
    EXPECT_EQ(erpObject::find_link(nullptr), nullptr);

    // The controllers go with the record: an event after it closed reaches none of them.
    core().close_document(doc(0), false);
    sEvent event(types::open_user);
    b->publish(event);
}

} // namespace

TEST_F(OC_DocumentTest, TheCoreAnswersTheSearchAndConnectionOfTheActiveChildsDocument)
{
    OC_Document* a = open_record(0);
    OC_Document* b = open_record(1);
    lxSearchCriteria criteria_a, criteria_b;
    lxSearchState state_a, state_b;
    // The records are later compared by address, so the core hands out these very objects. They
    // belong to the test and have to live as long as they are set.
    a->set_search_records(&criteria_a, &state_a);
    b->set_search_records(&criteria_b, &state_b);
    int connects_a = 0, connects_b = 0;
    // The comma counts the call and then gives the result. The connector of b answers false to
    // play a back end that cannot be reached.
    a->set_back_end_connector([&] { return ++connects_a, true; });
    b->set_back_end_connector([&] { return ++connects_b, false; });
    DocumentCore* panes_core = document_core().get();
    // The interface the panes use is the core itself, so what is set on the records above is
    // visible through it.
    ASSERT_EQ(panes_core, &core());

    // Without a main frame there is no active document: nothing to search, nothing connected.
    EXPECT_EQ(panes_core->get_search_criteria(), nullptr);
    EXPECT_EQ(panes_core->get_search_state(), nullptr);
    panes_core->connect_back_end();
    // The sum shows that neither connector ran: without an active record the call does nothing and
    // does not pick one of the open records.
    EXPECT_EQ(connects_a + connects_b, 0);

    Frame frame;
    const ScopedService<FrameLink*> framed(ObjectCore::frame_link(), &frame);
    // The active child's document, not the record made last.
    frame.active_child = doc(0);
    EXPECT_EQ(panes_core->get_search_criteria(), &criteria_a);
    EXPECT_EQ(panes_core->get_search_state(), &state_a);
    panes_core->connect_back_end();
    EXPECT_EQ(connects_a, 1);
    EXPECT_EQ(connects_b, 0);

    frame.active_child = doc(1);
    EXPECT_EQ(panes_core->get_search_criteria(), &criteria_b);
    EXPECT_EQ(panes_core->get_search_state(), &state_b);
    panes_core->connect_back_end(); // offline: returns all the same
    EXPECT_EQ(connects_a, 1);
    EXPECT_EQ(connects_b, 1);

    // A record whose document handed nothing over answers none.
    b->set_search_records(nullptr, nullptr);
    // b is still the active child, so null is its own answer, and the records of a, which are
    // still set, are not used in their place.
    EXPECT_EQ(panes_core->get_search_criteria(), nullptr);
    EXPECT_EQ(panes_core->get_search_state(), nullptr);
}
