/*
 * Runs the shortcut, template and message functions of the backend on real files below the
 * fixture's root and top folders, and compares return values, written files, log text and recorded
 * prompts. Several tests walk a table of cases inside one fixture, so what one case leaves on disk
 * is still there for the next: most clear their folders first, while the icon test builds on its
 * earlier case. The check for unmounted shares needs no fixture, because it gets both mount tables
 * as text.
 */
#include <backend/Shortcuts.h>

#include <model/bus/Vocabulary.h>

#include <model/places/Installation.h>

#include <kesto/sElement.h>

#include <platform/Prompt.h>

#include <support/ObjectCoreTestKit.h>
#include <support/PromptRecorder.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace core_test;

namespace {

class ShortcutsTest : public CoreFixture
{
};

TEST_F(ShortcutsTest, TemplateNamesAreUniqueInTheTemplatesFolder)
{
    const std::string templates = root + "/templates";
    const std::string pc = get_computer_name();
    // The ending .lxd goes even when it stands twice, but other dots stay: plan.lxd.lxd gives
    // plan, my.plan.lxd gives my.plan. The type tdn adds no ending, so its number comes last in
    // the name.
    const struct
    {
        const char* document;
        const sType& kind;
        std::vector<std::string> existing;
        std::string want;
    } cases[] = {
        {"/docs/plan.lxd", types::gct, {}, pc + "_plan.gct"},
        {"/docs/plan.lxd", types::sct, {}, pc + "_plan.sct"},
        {"/docs/plan.lxd", types::gct, {pc + "_plan.gct"}, pc + "_plan_1.gct"},
        {"/docs/plan.lxd", types::gct, {pc + "_plan.gct", pc + "_plan_1.gct"}, pc + "_plan_2.gct"},
        {"/docs/plan.lxd", types::sct, {pc + "_plan.gct"}, pc + "_plan.sct"},
        {"plan.lxd.lxd", types::gct, {}, pc + "_plan.gct"},
        {"/docs/my.plan.lxd", types::gct, {}, pc + "_my.plan.gct"},
        {"/docs/plan.lxd", types::tdn, {}, pc + "_plan"},
        {"/docs/plan.lxd", types::tdn, {pc + "_plan"}, pc + "_plan_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // Names left from the case before would push the number up. The folder comes back here
        // only for cases with existing files; in the others the call itself has to create it,
        // which the last check of the loop proves.
        std::filesystem::remove_all(templates);
        for (const std::string& name : c.existing) {
            std::filesystem::create_directories(templates);
            write_file(templates + "/" + name, "");
        }
        EXPECT_EQ(make_template_file_name(c.document, c.kind), c.want);
        EXPECT_TRUE(std::filesystem::is_directory(templates));
    }
}

// A shortcut goes only when the setting is on and its target is a path that does not exist.
// Folders count as existing targets, and shortcuts with an empty target or with none are kept.
TEST_F(ShortcutsTest, DeadShortcutsGoWhenTheInstallationSaysSo)
{
    write_file(top + "/tool", "");
    std::filesystem::create_directories(top + "/folder");
    sElement bar(types::shortcutbar);
    // An ASSERT in here leaves only the lambda, not the test; the comparison of names further down
    // would then show the missing item.
    auto add = [](sElement* folder, const char* name, const std::string* target) {
        auto* item = new sElement(types::shortcut);
        ASSERT_EQ(item->set_value(keys::description, sValue(name)), 0);
        // Null makes a shortcut without an external application inside; a pointer to an empty
        // string makes one whose argument is empty. The two are different cases for the removal.
        if (target) {
            auto* external = new sElement(types::external_application);
            ASSERT_EQ(external->set_value(keys::argument, sValue(target->c_str())), 0);
            ASSERT_EQ(item->insert(external), 0);
        }
        ASSERT_EQ(folder->insert(item), 0);
    };
    const std::string gone = top + "/gone", gone_too = top + "/gone too", tool = top + "/tool",
                      folder_target = top + "/folder", empty,
                      unseen = top + "/folder not there/tool";
    auto* first = new sElement(types::group);
    auto* second = new sElement(types::group);
    ASSERT_EQ(bar.insert(first), 0);
    ASSERT_EQ(bar.insert(second), 0);
    add(first, "gone", &gone);
    add(first, "gone too", &gone_too); // right after a removed one
    add(first, "tool", &tool);
    add(second, "folder", &folder_target);
    add(second, "empty", &empty);
    add(second, "plain", nullptr);
    add(second, "unseen", &unseen); // its folder cannot be seen either: gone all the same

    // Writes both groups as one string, each name followed by a comma and each group closed by a
    // bar, so a single comparison covers what is left, its order and its group.
    auto names = [&] {
        std::string all;
        for (const sElement* group : {first, second}) {
            for (int i = 0; i < group->get_n_members(); ++i)
                all += std::string(text(group->get_member(i), keys::description)) + ",";
            all += "|";
        }
        return all;
    };
    // This call has to come before the ini file is written: it shows that a missing setting means
    // no removal, though three targets are already gone.
    remove_dead_shortcuts(&bar); // no switch in the root settings
    EXPECT_EQ(names(), "gone,gone too,tool,|folder,empty,plain,unseen,|");

    write_file(root + "/Lindral.ini", "[Settings]\nAutoRemoveShortcuts=1\n");
    remove_dead_shortcuts(&bar);
    // "gone" and "gone too" are neighbours, so a walk that steps on after a removal without
    // staying at the same index would leave the second one.
    EXPECT_EQ(names(), "tool,|folder,empty,plain,|");
    // A null bar is accepted; the test passes here if the call returns.
    remove_dead_shortcuts(nullptr);
}

// A target counts as on an unmounted share when a network file system in the configured table has
// a mount point at or above it and the mounted table lacks that mount point. Such a target may
// come back, so it must be told apart from a deleted one.
TEST(UnmountedShareTest, ATargetOnAConfiguredMountPointThatIsNotMountedIsOnAnUnmountedShare)
{
    // The text has the form of fstab, where a blank inside a field is written as \040; the doubled
    // backslash is only C++ spelling. The mount point /net/home/ ends in a slash here but not in
    // the mounted table, and the two must still match, or /net/home/jdoe/gone.txt would count as
    // unmounted.
    const std::string configured = "# <file system> <mount point> <type> <options>\n"
                                   "UUID=1234 / ext4 defaults 0 1\n"
                                   "//files/apps /mnt/apps cifs noauto,user 0 0\n"
                                   "files:/export/tools /srv/net\\040tools nfs noauto 0 0\n"
                                   "server:/home /net/home/ nfs defaults 0 0\n"
                                   "tmpfs /scratch tmpfs defaults 0 0\n";
    const std::string mounted = "/dev/sda1 / ext4 rw 0 0\n"
                                "server:/home /net/home nfs rw 0 0\n";
    const struct
    {
        const char* target;
        bool unmounted;
    } cases[] = {
        {"/mnt/apps/bin/tool", true},         // below a share that is not mounted now
        {"/mnt/apps", true},                  // the mount point itself
        {"/srv/net tools/x.sh", true},        // a blank in the mount point, escaped in the table
        {"/mnt/apps2/tool", false},           // another folder that only begins alike
        {"/net/home/jdoe/gone.txt", false},   // mounted: a missing file there is deleted
        {"/home/jdoe/gone.txt", false},       // on no share: deleted
        {"/tmp/nowhere/tool", false},         // a folder that no table names
        {"/scratch/tool", false},             // not mounted, but no share: deleted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(is_on_unmounted_share(c.target, configured, mounted), c.unmounted);
    }
    // With no configured shares nothing can be unmounted, so the same kind of path that gave true
    // above gives false.
    EXPECT_FALSE(is_on_unmounted_share("/mnt/apps/tool", "", mounted));
}

TEST_F(ShortcutsTest, TheClientsRecentShortcutStartsTheInstalledProgramWithItsIcon)
{
    const std::string icon = root + "/share/icons/hicolor/scalable/apps/lindral.svg";
    const struct
    {
        bool installed_icon;
        // The line breaks at both ends make the search match a whole line, so "Icon=lindral"
        // cannot be found inside a longer value.
        std::string icon_line;
    } cases[] = {{false, "\nIcon=lindral\n"}, {true, "\nIcon=" + icon + "\n"}};
    // The order matters: the icon made in the second pass stays on disk. The shortcut of the first
    // pass is also still there, so the second pass shows that an existing entry gets the new icon
    // line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon_line);
        if (c.installed_icon) {
            std::filesystem::create_directories(root + "/share/icons/hicolor/scalable/apps");
            write_file(icon, "<svg/>");
        }
        add_client_to_recent_documents();
        const std::string shortcut = top + "/data/lindral/Recent/Lindral_client.desktop";
        ASSERT_TRUE(std::filesystem::exists(shortcut));
        const std::string entry = read_file(shortcut);
        EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
        // The program the installation holds, by the path this computer runs it from.
        EXPECT_NE(entry.find("\nExec=" + root + "/bin/lindral\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find(c.icon_line), std::string::npos) << entry;
    }
    // The program is among the user's recent files, as the shell recorded it.
    const std::string list = read_file(top + "/data/recently-used.xbel");
    // The closing quote belongs to the search, so a longer path that only begins with the
    // program's path does not match.
    EXPECT_NE(list.find("href=\"file://" + root + "/bin/lindral\""), std::string::npos) << list;
}

// The result is 1 when the shortcut was moved and 0 when not. A failure leaves the older desktop
// shortcut as it was and writes error 029 with source and destination to the log.
TEST_F(ShortcutsTest, TheRecentShortcutMovesToTheDesktopReplacingAnOlderOne)
{
    const std::string recent = top + "/data/lindral/Recent";
    const std::string desktop = top + "/home/Desktop";
    const struct
    {
        const char* made; // the name the shell gave the shortcut; null: none made
        // The folder gets a subfolder inside, and a folder cannot be renamed over a regular file,
        // so the move fails although the source exists.
        bool source_is_folder; // a source that cannot take the older shortcut's place
        int want;
        const char* desktop_text; // what the desktop's shortcut holds afterwards
    } cases[] = {
        {"Lindral_client.desktop", false, 1, "new"},
        {"Lindral_client.exe.desktop", false, 1, "new"},
        {"Lindral_client.desktop", true, 0, "older"},
        {nullptr, false, 0, "older"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made ? c.made : "none");
        std::filesystem::remove_all(recent);
        std::filesystem::remove_all(desktop);
        // Without this, an error logged by one case would still be read in the next, and a success
        // could not be checked by an empty log.
        std::filesystem::remove_all(top + "/logs");
        std::filesystem::create_directories(recent);
        std::filesystem::create_directories(desktop);
        write_file(desktop + "/Lindral.desktop", "older");
        if (c.made && c.source_is_folder)
            std::filesystem::create_directories(recent + "/" + c.made + "/inside");
        else if (c.made)
            write_file(recent + "/" + c.made, "new");
        EXPECT_EQ(fix_desktop_shortcut(), c.want);
        EXPECT_EQ(read_file(desktop + "/Lindral.desktop"), c.desktop_text);
        const std::string log = read_file(top + "/logs/lxError.log");
        if (c.want == 1) {
            // The shortcut is moved and not copied, so the source must be gone.
            EXPECT_FALSE(std::filesystem::exists(recent + "/" + c.made));
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find("Error 029 : Failed to create desktop shortcut"), std::string::npos);
            // With a source the message names the full path of the desktop's shortcut. With none
            // it names just the desktop folder, and Lindral_client.exe.desktop as the source.
            const std::string tried =
                c.made ? "destination = " + desktop + "/Lindral.desktop" : "destination = " + desktop;
            EXPECT_NE(log.find("source = " + recent + "/" +
                               (c.made ? c.made : "Lindral_client.exe.desktop") + ", " + tried),
                      std::string::npos)
                << log;
        }
    }
}

// The file's time is compared with the stored LastMessageDate: a message shows only when its file
// is newer, and the stored date then moves up to it.
TEST_F(ShortcutsTest, EachNewAdministratorMessageShowsOnce)
{
    PromptRecorder prompts{PromptRecorder::first_button};
    const std::string folder = root + "/msg";
    const std::string file = folder + "/message.txt";
    show_administrator_message(); // no message file
    EXPECT_TRUE(prompts.shown.empty());

    std::filesystem::create_directories(folder);
    std::string long_text;
    // Numbered lines make each part of the text different, so the comparison with the first 1024
    // characters also notices a cut at the wrong place. The loop may run past 3000, hence the
    // resize.
    for (int i = 0; long_text.size() < 3000; ++i)
        long_text += "line " + std::to_string(i) + "\n";
    long_text.resize(3000);
    write_file(file, long_text);
    const auto written = std::filesystem::last_write_time(file);
    show_administrator_message(); // no "LastMessageDate" yet
    ASSERT_EQ(prompts.shown.size(), 1u);
    const Prompt& shown = prompts.shown.front();
    EXPECT_EQ(shown.text(), long_text.substr(0, 1024));
    EXPECT_EQ(shown.icon(), Prompt::Icon::information);
    EXPECT_TRUE(shown.keep_on_top());
    ASSERT_EQ(shown.buttons().size(), 1u);
    EXPECT_EQ(shown.buttons().front().id, IDOK);
    const int stored = read_setting_int(true, "Settings", "LastMessageDate");
    EXPECT_GT(stored, 0);

    show_administrator_message(); // the same time again
    EXPECT_EQ(prompts.shown.size(), 1u);

    // A copy with an older time is not news.
    write_file(file, "older");
    // Writing the file sets its time to now, so the wanted time has to be set after each write.
    std::filesystem::last_write_time(file, written - std::chrono::hours(1));
    show_administrator_message();
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(read_setting_int(true, "Settings", "LastMessageDate"), stored);

    write_file(file, "newer");
    std::filesystem::last_write_time(file, written + std::chrono::hours(1));
    show_administrator_message();
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown.back().text(), "newer");
    // The file is one hour newer than the first, and the setting grows by 3600: it counts in
    // seconds.
    EXPECT_EQ(read_setting_int(true, "Settings", "LastMessageDate"), stored + 3600);
}

// Opening a pipe for reading blocks until a writer comes, and reading /dev/zero never reaches an
// end. Each case must return quickly, show nothing and leave the date unset.
TEST_F(ShortcutsTest, AMessageFileThatIsNoRegularFileIsPassedOverAtOnce)
{
    PromptRecorder prompts;
    const std::string folder = root + "/msg";
    const std::string file = folder + "/message.txt";
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a pipe that nobody writes", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a folder", [&] { std::filesystem::create_directories(file); }},
        {"an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.make();
        // Should the poll wait in open for a writer, a writer comes after two seconds.
        std::atomic<bool> done{false};
        // Waits up to 200 times 10 ms, then opens the pipe for writing, which releases a reader
        // stuck in open. The test then fails on its time limit and does not hang.
        std::thread writer([&] {
            for (int i = 0; i < 200 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done)
                return;
            // With O_NONBLOCK, opening a pipe that has no reader fails at once, so this thread
            // cannot get stuck itself.
            const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const auto start = std::chrono::steady_clock::now();
        show_administrator_message();
        const auto took = std::chrono::steady_clock::now() - start;
        // Set before the join, or the join would last the writer's full two seconds. The time was
        // taken earlier, so the join does not count in it.
        done = true;
        writer.join();
        EXPECT_LT(took, std::chrono::milliseconds(1000));
        EXPECT_TRUE(prompts.shown.empty());
        // The date stays at 0, so a proper message file put there later would still count as new.
        EXPECT_EQ(read_setting_int(true, "Settings", "LastMessageDate"), 0);
    }
}

} // namespace
