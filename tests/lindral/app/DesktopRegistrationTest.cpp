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

#include <filesystem>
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

} // namespace
