// The starter with the desktop shell replaced: which paths start a program, which open a
// document, and what the user is told otherwise; and that only process-model applications are
// started in the back end.
#include <support/ObjectCoreTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <document/aStarter.h>

#include <platform/Shell.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace core_test;

// Records what would be handed to the desktop; `fails` makes every hand-over fail.
class Shell : public ShellService
{
public:
    bool open_document(const std::string& path) override
    {
        // Recorded before the answer is formed, so a hand-over that is made to fail appears in
        // calls as well.
        calls.push_back("open " + path);
        return !fails;
    }
    bool start_program(const std::string& path) override
    {
        calls.push_back("start " + path);
        return !fails;
    }
    std::vector<std::string> calls;
    bool fails = false;
};

class aStarterTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The frame is filled in before it is installed, and a record is opened before the starter
        // is made, so the starter comes up in a surrounding that is complete.
        frame.active_child = doc(0);
        ObjectCore::frame_link().install(&frame);
        ASSERT_NE(open_record(0), nullptr);
        starter = std::make_unique<aStarter>();
        files = top + "/files";
        std::filesystem::create_directories(files + "/run");
        executable("prog");
        executable("a.ExE");
        // Written without execute permission, unlike the two programs above, so it can count just
        // as a document.
        std::ofstream(files + "/notes.txt") << "notes";
    }
    void executable(const std::string& name) const
    {
        const std::string path = files + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        // The starter goes before the base class takes down what it was set up on.
        starter.reset();
        CoreFixture::TearDown();
    }
    // The starter is not called directly: a publisher it knows nothing about sends the event. The
    // tests check the outcome right after this returns, so they rely on delivery within publish.
    void start(const sType& type, const std::string& argument)
    {
        sPublisher from;
        lxEvent event(type);
        static_cast<void>(event.set_value(keys::argument, sValue(argument.c_str())));
        from.publish(event);
    }

    Frame frame;
    Shell shell;
    // Declared after shell and therefore destroyed before it, while the object it points to still
    // exists.
    ScopedService<ShellService*> replaced{shell_service(), &shell};
    std::unique_ptr<aStarter> starter;
    std::string files;
};

TEST_F(aStarterTest, PathsStartOpenOrAreToldAbout)
{
    const std::string run_missing = "Error running %s. Check if this program is installed on your "
                                    "local machine and that it is included in the local path.";
    const std::string missing =
        "Error, could not open %s. It does not exist on your local machine.";
    // Takes the text by value, so the template stays unchanged for the next case. The text must
    // contain "%s"; otherwise find gives npos and replace throws.
    const auto with = [](std::string text, const std::string& inserted) {
        return text.replace(text.find("%s"), 2, inserted);
    };
    // Names without an extension or ending in .exe or .bat, in upper or lower case, are treated as
    // programs, the .txt files as documents. The notice for a program gives the bare file name,
    // the one for a document the whole path. The argument is one path and not a command line, so
    // "prog --all; rm -rf x" is looked for as a file name and not found.
    const struct
    {
        std::string argument;
        std::string call;   // what the desktop is asked, empty for nothing
        std::string notice; // what the user is told, empty for nothing
    } cases[] = {
        {"", "", with(missing, "\"\"")},
        {files + "/prog", "start " + files + "/prog", ""},
        {files + "/a.ExE", "start " + files + "/a.ExE", ""},
        {files + "/gone", "", with(run_missing, "gone")},
        {files + "/run", "", with(run_missing, "run")}, // a folder is no program
        {files + "/b.bat", "", with(run_missing, "b.bat")},
        {files + "/prog --all; rm -rf x", "", with(run_missing, "prog --all; rm -rf x")},
        {files + "/notes.txt", "open " + files + "/notes.txt", ""},
        {files + "/none.txt", "", with(missing, files + "/none.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // Both lists grow with each event, so without clearing them a case would also see the
        // results of the one before.
        shell.calls.clear();
        notices.clear();
        start(types::start_file_based_activity, c.argument);
        EXPECT_EQ(shell.calls,
                  c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.notice});
    }
}

TEST_F(aStarterTest, AFailedHandOverIsTold)
{
    shell.fails = true;
    start(types::external_application, files + "/prog");
    start(types::external_application, files + "/notes.txt");
    ASSERT_EQ(notices.size(), 2u);
    // Both files exist, so these notices come from the failed hand-over and not from the check for
    // a missing file.
    EXPECT_NE(notices[0].find("Error running prog."), std::string::npos);
    EXPECT_NE(notices[1].find("Error opening " + files + "/notes.txt."), std::string::npos);
}

// What the starter tells the user is the user's own business: it goes to the message box only,
// not into the diagnostic log.
TEST_F(aStarterTest, WhatTheUserIsToldIsNotLogged)
{
    shell.fails = true;
    start(types::start_file_based_activity, "");
    start(types::start_file_based_activity, files + "/gone");
    start(types::external_application, files + "/prog");
    start(types::external_application, files + "/notes.txt");
    start(types::external_application, files + "/none.txt");
    // Makes sure that the five events were really told; an empty log would mean nothing if no
    // notice had been given.
    EXPECT_EQ(notices.size(), 5u);
    EXPECT_EQ(log_text(), "");
}

TEST_F(aStarterTest, AnApplicationEventWithoutAnApplicationDoesNothing)
{
    sPublisher from;
    // Built by hand because start() sets just an argument, while this event carries a context
    // level that names a user and no application.
    lxEvent event(types::start_application);
    auto* level = new sElement(types::context);
    static_cast<void>(level->set_value(keys::type, sValue("user")));
    static_cast<void>(level->set_value(keys::id, sValue("nobody")));
    ASSERT_EQ(event.insert(level), 0);
    from.publish(event);
    // The argument names a program that exists and would start under the other event types, so it
    // is the type that keeps it from starting here.
    start(types::execute_workitem_event, files + "/prog");
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(notices.empty());
}

} // namespace
