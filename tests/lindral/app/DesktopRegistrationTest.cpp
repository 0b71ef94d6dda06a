// The per-user registration of the workplace document type, seen as the desktop's own tools see
// it: xdg-mime names the type of a ".lxd" file and xdg-open starts the registered program on it.
// The program registered here is a small script that notes what it was started with.
#include <app/CLindralApp.h>

#include <support/PlatformFixture.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class DesktopRegistrationTest : public PlatformFixture
{
protected:
    // Runs a desktop tool with the temporary home as the only data folders; its output.
    std::string run(const QString& tool, const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(top + "/home"));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(top + "/data"));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(top + "/config"));
        environment.insert("XDG_DATA_DIRS", QString::fromStdString(top + "/no-system-data"));
        environment.insert("XDG_CURRENT_DESKTOP", "X-Generic");
        // xdg-open asks the desktop's handlers only for a graphical session; the program
        // registered here needs no display of its own, so the name of one that is not there
        // does.
        environment.remove("DISPLAY");
        environment.insert("WAYLAND_DISPLAY", "lindral-test-no-display");
        process.setProcessEnvironment(environment);
        process.start(tool, args);
        EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
        EXPECT_EQ(process.exitCode(), 0)
            << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().trimmed().toStdString();
    }
};

TEST_F(DesktopRegistrationTest, TheDesktopOpensAWorkplaceDocumentWithTheRegisteredProgram)
{
    const std::string noted = top + "/started with";
    const std::string program = top + "/record-program";
    write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + noted + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(CLindralApp::RegisterDesktopDocumentType(program));
    EXPECT_TRUE(std::filesystem::exists(top + "/data/mime/packages/lindral.xml"));
    EXPECT_TRUE(std::filesystem::exists(top + "/data/applications/lindral.desktop"));

    const std::string document = top + "/x.lxd";
    write_file(document, "");
    EXPECT_EQ(run("xdg-mime", {"query", "filetype", QString::fromStdString(document)}),
              "application/x-lindral-workplace");
    EXPECT_EQ(run("xdg-mime", {"query", "default", "application/x-lindral-workplace"}),
              "lindral.desktop");
    run("xdg-open", {QString::fromStdString(document)});
    QElapsedTimer clock;
    clock.start();
    while (read_file(noted).empty() && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(read_file(noted), document + "\n");
}

// An installed package's entry and type in the system's data folders serve the user: no
// per-user copy is made that would outlive the package. An entry there of another program, or
// none, leaves the user's own registration to be made.
TEST_F(DesktopRegistrationTest, NoPerUserCopyWhereTheSystemsDataFoldersHoldTheType)
{
    const std::string system = top + "/system";
    const std::string program = top + "/prefix with blank/bin/lindral";
    const char* saved = std::getenv("XDG_DATA_DIRS");
    const std::string kept = saved ? saved : "";
    ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
    const struct
    {
        const char* name;
        std::string system_exec; // the Exec key of the system's entry; empty: no entry there
        bool per_user_copy;
    } cases[] = {
        {"the same program", "Exec=\"" + program + "\" %f", false},
        {"another program", "Exec=/usr/bin/lindral %f", true},
        {"no system entry", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(system);
        std::filesystem::remove_all(top + "/data");
        std::filesystem::create_directories(system + "/mime/packages");
        std::filesystem::create_directories(system + "/applications");
        std::ifstream package(LINDRAL_SOURCE_DIR "/lindral/res/desktop/lindral.xml");
        write_file(system + "/mime/packages/lindral.xml",
                   std::string(std::istreambuf_iterator<char>(package), {}));
        if (!c.system_exec.empty())
            write_file(system + "/applications/lindral.desktop",
                       "[Desktop Entry]\nType=Application\nName=Lindral\n" + c.system_exec +
                           "\nMimeType=application/x-lindral-workplace;\n");
        ASSERT_TRUE(CLindralApp::RegisterDesktopDocumentType(program));
        EXPECT_EQ(std::filesystem::exists(top + "/data/applications/lindral.desktop"),
                  c.per_user_copy);
        EXPECT_EQ(std::filesystem::exists(top + "/data/mime/packages/lindral.xml"),
                  c.per_user_copy);
    }
    if (saved)
        ::setenv("XDG_DATA_DIRS", kept.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
}

} // namespace
