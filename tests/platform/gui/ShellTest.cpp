// The desktop shell: a program starts with its whole path as the program, blanks and command
// characters included, and a replaced service takes both kinds of request.
#include <support/PlatformFixture.h>

#include <platform/Folders.h>
#include <platform/Shell.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ShellTest : public PlatformFixture
{
};

TEST_F(ShellTest, AProgramPathIsNeverSplitOrReadByAShell)
{
    // A name that a command interpreter would cut into "<top>/my", "tool" and a second command.
    const std::string marker = top + "/ran";
    const std::string program = top + "/my tool; exit 1";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho ran > '" << marker << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(ShellStartProgram(program));
    QElapsedTimer clock;
    clock.start();
    while (!std::filesystem::exists(marker) && clock.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(ShellStartProgram(top + "/missing program"));
}

TEST_F(ShellTest, AReplacedServiceTakesTheRequests)
{
    struct Recorder : ShellService
    {
        bool open_document(const std::string& path) override
        {
            seen.push_back("open " + path);
            return true;
        }
        bool start_program(const std::string& path) override
        {
            seen.push_back("start " + path);
            return false;
        }
        std::vector<std::string> seen;
    } recorder;
    ScopedService<ShellService*> replaced(shell_service(), &recorder);
    EXPECT_TRUE(ShellOpenDocument("/tmp/a b.txt"));
    EXPECT_FALSE(ShellStartProgram("/bin/x"));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"open /tmp/a b.txt", "start /bin/x"}));
}

TEST_F(ShellTest, ARecentShortcutStartsThePathAsOneProgram)
{
    const std::string recent = top + "/data/lindral/Recent";
    EXPECT_EQ(Folders::recent_folder(), recent);
    const struct
    {
        std::string path;
        std::string name; // of the shortcut
        std::string exec; // the Exec line's value
    } cases[] = {
        {"/opt/tevo/bin/Lindral_client", "Lindral_client.desktop",
         "\"/opt/tevo/bin/Lindral_client\""},
        {"/srv/my share/100% \"x\" $HOME/run`id`", "run`id`.desktop",
         "\"/srv/my share/100%% \\\\\"x\\\\\" \\\\$HOME/run\\\\`id\\\\`\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(ShellAddToRecentDocuments(c.path));
        const std::string entry = read_file(recent + "/" + c.name);
        EXPECT_EQ(entry, "[Desktop Entry]\nType=Application\nName=" +
                             c.name.substr(0, c.name.size() - 8) + "\nExec=" + c.exec + "\n");
    }
    // A second one of the same name takes the first one's place.
    write_file(recent + "/Lindral_client.desktop", "older");
    ASSERT_TRUE(ShellAddToRecentDocuments("/opt/tevo/bin/Lindral_client"));
    EXPECT_NE(read_file(recent + "/Lindral_client.desktop"), "older");
    EXPECT_FALSE(ShellAddToRecentDocuments(""));
    EXPECT_FALSE(ShellAddToRecentDocuments("/opt/tevo/bin/"));
}

} // namespace
