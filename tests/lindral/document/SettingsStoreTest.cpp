#include <support/ObjectCoreTestKit.h>

#include <model/bus/Vocabulary.h>
#include <document/SettingsStore.h>

#include <platform/Files.h>

#include <kesto/TaggedDataReader.h>
#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core_test;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        templates = root + "/templates";
        fs::create_directories(templates);
    }

    // A document file naming its two settings files.
    void write_document(const std::string& path, const std::string& sct_folder,
                        const std::string& sct, const std::string& gct_folder,
                        const std::string& gct)
    {
        write_file(path, "<settings>\n  <atr name=\"version\">2.1.14</atr>\n"
                         "  <atr name=\"sct_path\">" + sct_folder + "</atr>\n"
                         "  <atr name=\"sct\">" + sct + "</atr>\n"
                         "  <atr name=\"gct_path\">" + gct_folder + "</atr>\n"
                         "  <atr name=\"gct\">" + gct + "</atr>\n</settings>\n");
    }

    // The "settings" element of a tagged file that reads whole; null otherwise.
    static std::unique_ptr<sElement> read_whole(const std::string& path)
    {
        auto root = std::make_unique<sElement>();
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, root.get(), 1, nullptr);
        TaggedFileReader reader(&receiver);
        if (reader.read(path.c_str()) != 0 || root->get_n_members() != 1 ||
            root->get_member(0)->get_type() != types::settings)
            return nullptr;
        return root;
    }

    static unsigned mode_of(const std::string& path)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }

    static void set(sElement* element, const sKey& key, const std::string& value)
    {
        ASSERT_EQ(element->set_value(key, sValue(value.c_str())), 0);
    }

    // The two settings files of plan.lxd as a save of an earlier session left them, both with
    // the save count 5; the gct file's shortcut bar holds `gct_inner` (lines at indentation 4).
    void write_pair(const std::string& gct_inner)
    {
        write_file(templates + "/plan.sct",
                   "<settings>\n  <atr name=\"version\">2.1.14</atr>\n"
                   "  <atr name=\"save_count\">5</atr>\n</settings>\n");
        write_file(templates + "/plan.gct",
                   "<settings>\n  <atr name=\"version\">2.1.14</atr>\n"
                   "  <atr name=\"save_count\">5</atr>\n  <shortcutbar>\n" + gct_inner +
                       "  </shortcutbar>\n</settings>\n");
    }

    std::string templates;
};

// Runs `body` in a child process and gives its exit code; -1 when it was still running after
// `limit` (it is killed then), so that a read that hangs or grows without bound fails the test
// instead of the test run.
template <class Body> int in_child(Body body, std::chrono::seconds limit)
{
    const pid_t child = ::fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        // A reader that grows without bound fails here instead of taking the machine's memory.
        const rlimit memory{rlim_t(3) << 30, rlim_t(3) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::alarm(unsigned(limit.count()) + 5);
        ::_exit(body());
    }
    if (child < 0)
        return -2;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A document may name anything as its settings file: only a regular file of settings size is
// read; anything else is reported, gives fresh settings, and is never written.
TEST_F(SettingsStoreTest, OnlyRegularFilesOfSettingsSizeAreRead)
{
    make_local();
    fs::create_directories(top + "/odd");
    ASSERT_EQ(::mkfifo((top + "/odd/pipe").c_str(), 0600), 0);
    {
        std::ofstream(top + "/odd/huge") << "<settings>\n";
        fs::resize_file(top + "/odd/huge", std::uintmax_t(SettingsStore::read_limit) + 1);
    }
    const struct
    {
        const char* what;
        std::string folder, name;
    } cases[] = {
        {"a FIFO", top + "/odd", "pipe"},
        {"an endless device", "/dev", "zero"},
        {"a file beyond the limit", top + "/odd", "huge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = root + "/plan.lxd";
        write_document(path, c.folder, c.name, templates, "plan.gct");
        const std::string file = c.folder + "/" + c.name;
        const int code = in_child(
            [&] {
                OC_Document* record = open_record(0, path);
                const sElement* settings = record->get_settings(types::sct);
                int faults = 0;
                faults |= settings->get_type() != types::settings ? 1 : 0;
                faults |= !record->is_damaged(types::sct) ? 2 : 0;
                faults |= notices.size() != 1 || notices[0].find(file) == std::string::npos ? 4 : 0;
                // The sct file is the one not written.
                faults |= record->save() != 1 ? 8 : 0;
                faults |= FileExists(templates + "/" + c.name) ? 16 : 0;
                return faults;
            },
            std::chrono::seconds(10));
        EXPECT_EQ(code, 0) << "-1: the read did not end; else the faults seen, bit by bit";
    }
    EXPECT_EQ(fs::file_size(top + "/odd/huge"), std::uintmax_t(SettingsStore::read_limit) + 1);
}

// The sct and gct files may hold a password: a save never widens what others may read.
TEST_F(SettingsStoreTest, SavedSettingsFilesKeepTheirModeAndNewOnesAreTheOwnersOnly)
{
    const mode_t umask_before = ::umask(022);
    make_local();
    const std::string path = root + "/plan.lxd";
    OC_Document* record = open_record(0, path);
    ASSERT_EQ(record->save(), 0);
    const std::string sct = record->get_file_name(types::sct);
    const std::string gct = record->get_file_name(types::gct);
    EXPECT_EQ(mode_of(sct), 0600u);
    EXPECT_EQ(mode_of(gct), 0600u);
    EXPECT_EQ(mode_of(path), 0644u); // the document file is the user's to share

    const struct
    {
        unsigned sct, gct, document;
    } cases[] = {{0640, 0600, 0600}, {0600, 0604, 0640}, {0644, 0644, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sct) + " " + std::to_string(c.gct));
        ASSERT_EQ(::chmod(sct.c_str(), c.sct), 0);
        ASSERT_EQ(::chmod(gct.c_str(), c.gct), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.document), 0);
        ASSERT_EQ(record->save(), 0);
        EXPECT_EQ(mode_of(sct), c.sct);
        EXPECT_EQ(mode_of(gct), c.gct);
        EXPECT_EQ(mode_of(path), c.document);
    }
    ::umask(umask_before);
}

// The local installation in an installed prefix (/usr, ~/.local) is no folder its user writes:
// a new document's settings files go to the user's templates folder, and the document names
// them there, so that it reads them again.
TEST_F(SettingsStoreTest, TheSettingsOfALocalInstallationInAnInstalledPrefixAreTheUsers)
{
    fs::create_directories(root + "/share/lindral");
    make_local();
    const std::string path = top + "/home/Documents/plan.lxd";
    fs::create_directories(top + "/home/Documents");
    OC_Document* record = open_record(0, path);
    ASSERT_EQ(record->save(), 0);
    const std::string own = top + "/data/lindral/templates";
    for (const sType* kind : {&types::sct, &types::gct}) {
        const std::string file = record->get_file_name(*kind);
        SCOPED_TRACE(file);
        EXPECT_EQ(fs::path(file).parent_path().string(), own);
        EXPECT_TRUE(FileExists(file));
    }
    EXPECT_TRUE(fs::is_empty(templates));
}

// A settings file that is a link is saved through it: the link stays, and its target, in its own
// folder, holds the new settings.
TEST_F(SettingsStoreTest, LinkedSettingsFilesAreSavedThroughTheLink)
{
    make_local();
    const std::string shared = top + "/shared";
    fs::create_directories(shared);
    const std::string old_text = "<settings>\n  <atr name=\"version\">2.1.14</atr>\n</settings>\n";
    write_file(shared + "/plan.sct", old_text);
    write_file(shared + "/plan.gct", old_text);
    fs::create_symlink(shared + "/plan.sct", templates + "/plan.sct");
    fs::create_symlink("../../shared/plan.gct", templates + "/plan.gct");
    write_document(shared + "/plan.lxd", templates, "plan.sct", templates, "plan.gct");
    fs::create_symlink(shared + "/plan.lxd", root + "/plan.lxd");

    OC_Document* record = open_record(0, root + "/plan.lxd");
    set(record->get_settings(types::sct, {types::tdn}), keys::server, "portal");
    set(record->get_settings(types::gct, {types::tdn}), keys::enabled, "1");
    ASSERT_EQ(record->save(), 0);
    for (const std::string& link : {templates + "/plan.sct", templates + "/plan.gct",
                                    root + "/plan.lxd"})
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_NE(read_file(shared + "/plan.sct").find("portal"), std::string::npos);
    EXPECT_NE(read_file(shared + "/plan.gct").find("<tdn>"), std::string::npos);
    EXPECT_NE(read_file(shared + "/plan.lxd").find("plan.sct"), std::string::npos);
    for (const std::string& folder : {shared, templates})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();
}

// Killed at any moment of a save, a document never names settings files that are missing or
// torn: the files it names are written before it. Saves run in a child process that is killed
// with SIGKILL after a varying delay; every document file left is then checked.
TEST_F(SettingsStoreTest, SaveKilledAtAnyMomentLeavesDocumentsNamingWholeSettingsFiles)
{
    make_local();
    const std::string folder = root + "/documents";
    fs::create_directories(folder);
    // The metamodel is read here, once, so that the children spend their time saving.
    static_cast<void>(open_record(0)->get_settings(types::gct));
    core().close_document(doc(0), false);
    const auto any_document = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".lxd")
                return true;
        return false;
    };
    // Sixteen rounds at delays of 3 to 20.5 ms; on a loaded machine, where no child may have
    // got as far as a document in that time, further rounds of 50 ms until one has.
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; (round < 16 || (round < 40 && !any_document())) &&
                        std::chrono::steady_clock::now() - started < std::chrono::seconds(8);
         ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10); // never outlives the test, whatever happens to it
            for (int i = 0;; ++i) {
                const std::string path =
                    folder + "/r" + std::to_string(round) + "_" + std::to_string(i) + ".lxd";
                OC_Document* record = open_record(0, path);
                static_cast<void>(record->get_settings(types::sct, {types::tdn})
                                      ->set_value(keys::server, sValue("portal")));
                static_cast<void>(record->save());
                core().close_document(doc(0), false);
            }
        }
        std::this_thread::sleep_for(round < 16
                                        ? std::chrono::microseconds(3000 + 2500 * (round % 8))
                                        : std::chrono::microseconds(50000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    int documents = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".lxd")
            continue;
        ++documents;
        SCOPED_TRACE(entry.path().string());
        const auto document = read_whole(entry.path().string());
        ASSERT_NE(document, nullptr);
        const sElement* names = document->get_member(0);
        for (const auto& [path_key, name_key] :
             {std::pair{&keys::sct_path, &keys::sct}, std::pair{&keys::gct_path, &keys::gct}}) {
            const std::string file = text(names, *path_key) + "/" + text(names, *name_key);
            const auto settings = read_whole(file);
            EXPECT_NE(settings, nullptr) << file << " is missing or torn";
        }
    }
    // The children got as far as saving documents.
    EXPECT_GT(documents, 0);
}


// Killed between writing its two settings files, a save leaves a pair that two saves wrote; the
// next reader takes the pair of the last save that wrote both. Each save in the child writes its
// own number into both files; every reader after a kill must see one number in both.
TEST_F(SettingsStoreTest, SaveKilledBetweenItsSettingsFilesLeavesAPairOfOneSave)
{
    make_local();
    const std::string path = root + "/documents/pair.lxd";
    fs::create_directories(root + "/documents");
    const sKey round_key("round");
    const auto write_round = [&](int round) {
        OC_Document* record = open_record(0, path);
        const std::string text = std::to_string(round);
        static_cast<void>(record->get_settings(types::sct)->set_value(round_key, sValue(text.c_str())));
        static_cast<void>(record->get_settings(types::gct)->set_value(round_key, sValue(text.c_str())));
        static_cast<void>(record->save());
        core().close_document(doc(0), false);
    };
    write_round(0);
    int mixed = 0;
    int rounds_seen = 0;
    for (int kill = 0; kill < 60; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            for (int i = 1;; ++i)
                write_round(kill * 100000 + i);
        }
        // On a loaded machine a child may not get as far as a save in the short delays: the
        // last rounds wait longer until one has.
        std::this_thread::sleep_for(kill < 40 || rounds_seen > 0
                                        ? std::chrono::microseconds(2000 + 700 * (kill % 13))
                                        : std::chrono::microseconds(50000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        OC_Document* record = open_record(0, path);
        const std::string sct = record->get_settings(types::sct)->get_value(round_key).get_string();
        const std::string gct = record->get_settings(types::gct)->get_value(round_key).get_string();
        core().close_document(doc(0), false);
        if (sct != gct) {
            ++mixed;
        }
        if (sct != "0")
            ++rounds_seen;
        EXPECT_EQ(sct, gct) << "after kill " << kill;
    }
    EXPECT_EQ(mixed, 0);
    // The children got as far as saving.
    EXPECT_GT(rounds_seen, 0);
}


// An older release wrote type names raw, and a hand edit may too: a gct file holding such a
// type is read, and every later save writes the user's change with that type kept as it was.
TEST_F(SettingsStoreTest, AGctFileWithTypesNamedRawIsSavedAgainWithTheUsersChange)
{
    make_local();
    for (const char* type : {"x&y", "a'b", "a\\b"}) {
        SCOPED_TRACE(type);
        notices.clear();
        const std::string path = root + "/plan.lxd";
        write_document(path, templates, "plan.sct", templates, "plan.gct");
        write_pair(std::string("    <") + type +
                                                    ">\n      <atr name=\"label\">kept</atr>\n"
                                                    "    </" + type + ">\n");
        OC_Document* record = open_record(0, path);
        EXPECT_FALSE(record->is_damaged(types::gct));
        set(record->get_settings(types::gct, {types::tdn}), keys::enabled, "1");
        EXPECT_EQ(record->save(), 0);
        EXPECT_EQ(notices, std::vector<std::string>{});
        core().close_document(doc(0), false);

        const auto gct = read_whole(templates + "/plan.gct");
        ASSERT_NE(gct, nullptr) << read_file(templates + "/plan.gct");
        const sElement* settings = gct->get_member(0);
        EXPECT_EQ(text(settings->get_member(0, types::tdn, 1), keys::enabled), "1");
        const sElement* bar = settings->get_member(0, types::shortcutbar, 1);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->get_n_members(), 1);
        EXPECT_STREQ(bar->get_member(0)->get_type(), type);
        EXPECT_EQ(text(bar->get_member(0), sKey("label")), "kept");
        EXPECT_EQ(text(settings, sKey("save_count")), "6");
    }
}

// Whatever keeps a save from writing the gct file, the sct change it wrote is what the document
// reads when it is next opened: a gct file left one save behind is no save cut short. Each
// refusal is told for what it is.
TEST_F(SettingsStoreTest, AnSctChangeSavedBesideAGctFileNotWrittenIsReadBack)
{
    make_local();
    const std::string path = root + "/plan.lxd";
    const std::string gct_file = templates + "/plan.gct";
    enum Fault { nested_too_deeply, type_not_a_tag_name, gct_not_writable };
    const struct
    {
        Fault fault;
        const char* notice; // a part of the notice of the gct file
        const char* not_in_notice;
    } cases[] = {
        {nested_too_deeply, "nested too deeply", nullptr},
        {type_not_a_tag_name, "a b", "nested too deeply"},
        {gct_not_writable, "could not be written", "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        notices.clear();
        fs::remove(templates + "/plan.sct.previous");
        write_document(path, templates, "plan.sct", templates, "plan.gct");
        write_pair("");
        const std::string gct_before = read_file(gct_file);
        OC_Document* record = open_record(0, path);
        set(record->get_settings(types::sct, {types::tdn}), keys::server, "portal");
        sElement* gct = record->get_settings(types::gct);
        if (c.fault == nested_too_deeply) {
            sElement* last = gct;
            for (int level = 0; level < TaggedDataReader::max_depth; ++level) {
                auto* next = new sElement(sType("level"));
                ASSERT_EQ(last->insert(next), 0);
                last = next;
            }
        } else if (c.fault == type_not_a_tag_name) {
            ASSERT_EQ(gct->insert(new sElement(sType("a b"))), 0);
        } else {
            // The gct file's name is taken by a folder while the document is open.
            fs::remove(gct_file);
            fs::create_directory(gct_file);
        }
        EXPECT_EQ(record->save(), 1);
        core().close_document(doc(0), false);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(gct_file), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(c.notice), std::string::npos) << notices[0];
        if (c.not_in_notice) {
            EXPECT_EQ(notices[0].find(c.not_in_notice), std::string::npos) << notices[0];
        }
        if (c.fault == gct_not_writable) {
            fs::remove(gct_file);
            write_file(gct_file, gct_before);
        }
        EXPECT_EQ(read_file(gct_file), gct_before);

        record = open_record(0, path);
        EXPECT_EQ(text(record->get_settings(types::sct, {types::tdn}), keys::server), "portal");
        core().close_document(doc(0), false);
    }
}

// A save killed after the sct file's present version got its second name and before the new
// version replaced it leaves both names on one file; the next save keeps the previous version
// and leaves nothing else beside the two settings files.
TEST_F(SettingsStoreTest, ASaveAfterOneKilledBeforeTheSctFileWasReplacedLeavesNoOtherFile)
{
    make_local();
    const std::string path = root + "/plan.lxd";
    write_document(path, templates, "plan.sct", templates, "plan.gct");
    write_pair("");
    ASSERT_EQ(::link((templates + "/plan.sct").c_str(), (templates + "/plan.sct.previous").c_str()),
              0);
    OC_Document* record = open_record(0, path);
    set(record->get_settings(types::sct, {types::tdn}), keys::server, "portal");
    ASSERT_EQ(record->save(), 0);
    core().close_document(doc(0), false);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(templates))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plan.gct", "plan.sct", "plan.sct.previous"}));
    const auto previous = read_whole(templates + "/plan.sct.previous");
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(text(previous->get_member(0), sKey("save_count")), "5");
}

} // namespace
