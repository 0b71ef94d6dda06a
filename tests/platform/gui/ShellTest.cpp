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

// Starts programs and writes desktop launchers through the platform shell calls, then checks what
// is left on disk or in a recorder. The first test runs a real script from a path full of command
// characters, and the marker file it writes is the proof. The second puts a recording service
// behind the same calls and looks at what each request passes on. The third compares launcher
// files with their exact expected text, escapes included.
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
    // The script runs in a process of its own, so success here says only that it was started. The
    // loop below gives it up to ten seconds to write the marker.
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
            // The two requests answer differently, true for a document and false for a program, so
            // the expectations below also show that each answer comes back to the caller
            // unchanged.
            return false;
        }
        std::vector<std::string> seen;
    } recorder;
    ScopedService<ShellService*> replaced(shell_service(), &recorder);
    EXPECT_TRUE(ShellOpenDocument("/tmp/a b.txt"));
    EXPECT_FALSE(ShellStartProgram("/bin/x"));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"open /tmp/a b.txt", "start /bin/x"}));
}

TEST_F(ShellTest, AProgramShortcutStartsThePathAsOneProgramWithItsIcon)
{
    // A path of plain characters stands bare, one with a blank is put in double quotes. In the
    // last case "%" is doubled, since a single one would begin a field code, and each quote,
    // dollar sign and backtick gets two backslashes: one for the quoting of Exec, one more because
    // the entry's string values have escapes of their own.
    const struct
    {
        std::string program;
        std::string icon;
        std::string exec; // the Exec line's value
    } cases[] = {
        {"/opt/tevo/bin/lindral", "/opt/tevo/share/icons/lindral.svg", "/opt/tevo/bin/lindral"},
        {"/opt/prefix ü/bin/lindral", "lindral", "\"/opt/prefix ü/bin/lindral\""},
        {"/srv/my share/100% \"x\" $HOME/run`id`", "lindral",
         "\"/srv/my share/100%% \\\\\"x\\\\\" \\\\$HOME/run\\\\`id\\\\`\""},
    };
    const std::string entry_path = top + "/Lindral_client.desktop";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // An older file stands in the way in each round, so the writer must replace its text and
        // also make an existing file executable.
        write_file(entry_path, "older");
        ASSERT_TRUE(ShellWriteProgramShortcut(entry_path, c.program, "Lindral", c.icon));
        EXPECT_EQ(read_file(entry_path), "[Desktop Entry]\nType=Application\nName=Lindral\nExec=" +
                                             c.exec + "\nIcon=" + c.icon + "\n");
        // A launcher the desktop is to trust is executable.
        EXPECT_NE(std::filesystem::status(entry_path).permissions() &
                      std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
    }
    EXPECT_FALSE(ShellWriteProgramShortcut(entry_path, "", "Lindral", ""));
    EXPECT_FALSE(ShellWriteProgramShortcut(top + "/no folder/x.desktop", "/bin/x", "x", ""));
}

} // namespace
