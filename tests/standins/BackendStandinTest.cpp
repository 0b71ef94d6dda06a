#include <support/PlatformFixture.h>

#include <standins/BackendStandin.h>

#include <com/Com.h>

#include <platform/IniFile.h>
#include <platform/RegKey.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Differs from BackendStandinClsid, so a test that gets this class back knows that it came from
// the registry or the configuration and not from the default.
constexpr CLSID other_class = make_guid("8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14");

// Reads the unnamed value of a key below HKEY_CLASSES_ROOT. A key that can't be opened and a value
// that can't be read both give "<missing>", so the tests can compare for absence as they compare
// for text.
std::string default_value(const std::string& key)
{
    RegKey open;
    std::string value;
    if (open.Open(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS ||
        open.QueryString("", value) != ERROR_SUCCESS)
        return "<missing>";
    return value;
}

class BackendStandinTest : public PlatformFixture
{
protected:
    // The path alone; no file exists there until a test writes one.
    std::string configuration() const { return top + "/client.twc"; }

    // The stand-in program in registration mode; its exit code.
    int run_program(const QString& mode, bool with_registry)
    {
        QProcess program;
        // The child inherits the environment of the test process, so without a registry the
        // variable must be removed explicitly; leaving it alone would pass on a value set in this
        // process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (with_registry)
            environment.insert(QStringLiteral("LINDRAL_REGISTRY_DIR"),
                               QString::fromStdString(top + "/registry"));
        else
            environment.remove(QStringLiteral("LINDRAL_REGISTRY_DIR"));
        program.setProcessEnvironment(environment);
        // The arguments go as a list, so a configuration path with blanks needs no quoting here,
        // unlike in the registered command line.
        program.start(QStringLiteral(BACKEND_STANDIN), {mode, QStringLiteral("/Automation"),
                                                        QString::fromStdString(configuration())});
        // A program that doesn't start, runs longer than 30 seconds or crashes gives -1, which
        // stays apart from the exit codes 0 and 6 that the tests expect.
        if (!program.waitForFinished(30000))
            return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
};

TEST_F(BackendStandinTest, RegistrationWritesTheClassKeysThatTheProgramChecks)
{
    ASSERT_EQ(register_backend_standin("/opt/standin/lindral-standin-backend", "/tmp/b/client.twc",
                                       "Tevo.Application.Prod", other_class),
              ERROR_SUCCESS);
    // The class is given to make_guid without braces, but its key name and the value below the
    // ProgID carry them.
    const std::string class_key = "CLSID\\{8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14}";
    EXPECT_EQ(default_value("Tevo.Application.Prod\\CLSID"),
              "{8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14}");
    // The configuration is quoted although it has no blank; the program path, also without a
    // blank, is not.
    EXPECT_EQ(default_value(class_key + "\\LocalServer32"),
              "/opt/standin/lindral-standin-backend /Automation \"/tmp/b/client.twc\"");
    EXPECT_EQ(default_value(class_key + "\\InprocHandler32"), "ole32.dll");
    EXPECT_EQ(default_value(class_key + "\\ProgID"), "Tevo.Application.Prod");
    CLSID found;
    ASSERT_EQ(CLSIDFromProgID("Tevo.Application.Prod", found), S_OK);
    EXPECT_EQ(found, other_class);

    ASSERT_EQ(unregister_backend_standin("Tevo.Application.Prod", other_class), ERROR_SUCCESS);
    // Unregistering has to take away both directions: the command below the class key and the way
    // from the ProgID to the class.
    EXPECT_EQ(default_value(class_key + "\\LocalServer32"), "<missing>");
    EXPECT_NE(CLSIDFromProgID("Tevo.Application.Prod", found), S_OK);
    // Removing what is already gone counts as success, so unregistration can be repeated.
    EXPECT_EQ(unregister_backend_standin("Tevo.Application.Prod", other_class), ERROR_SUCCESS);
}

TEST_F(BackendStandinTest, CommandLineSplitsBackIntoProgramAndConfiguration)
{
    // A blank in the program path brings quotes around it, while the configuration is quoted in
    // both rows.
    const struct
    {
        const char* program;
        const char* configuration;
        const char* command;
    } cases[] = {
        {"/opt/s/standin", "/tmp/a b/c.twc", "/opt/s/standin /Automation \"/tmp/a b/c.twc\""},
        {"/opt/my s/standin", "/tmp/c.twc", "\"/opt/my s/standin\" /Automation \"/tmp/c.twc\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string command = backend_standin_command_line(c.program, c.configuration);
        EXPECT_EQ(command, c.command);
        // The command has to split back into exactly three parts, or a path with a blank would
        // reach the program in pieces.
        const std::vector<std::string> split = SplitCommandLine(command);
        EXPECT_EQ(split, (std::vector<std::string>{c.program, "/Automation", c.configuration}));
    }
}

TEST_F(BackendStandinTest, SettingsKeepTheirDefaultsAndTakeRelativePathsFromTheConfiguration)
{
    // A configuration that doesn't exist is no error: reading it gives the defaults, with release
    // 5 and empty paths.
    const BackendStandinSettings missing = BackendStandinSettings::read(top + "/none.twc");
    EXPECT_EQ(missing.prog_id, "Tevo.Application");
    EXPECT_EQ(missing.class_id, "");
    EXPECT_EQ(missing.release, 5);
    EXPECT_EQ(missing.journal, "");

    write_file(configuration(), "[Automation]\nclassName=Tevo.Application.Prod\n"
                                "[Standin]\nrelease=4\nfixtures=data/../fixtures\n"
                                "journal=/var/tmp/j.jsonl\nswitches=faults.ini\n");
    // Relative paths start at the directory of the configuration and are normalized:
    // data/../fixtures becomes top + "/fixtures". The absolute journal path stays as it is.
    const BackendStandinSettings read = BackendStandinSettings::read(configuration());
    EXPECT_EQ(read.prog_id, "Tevo.Application.Prod");
    EXPECT_EQ(read.release, 4);
    EXPECT_EQ(read.fixtures, top + "/fixtures");
    EXPECT_EQ(read.journal, "/var/tmp/j.jsonl");
    EXPECT_EQ(read.switches, top + "/faults.ini");
    // Writing keeps what the configuration holds for the program.
    write_file(configuration(), "[Remote]\nhostname=erp1\n");
    // The file now holds just the Remote section, so write has to merge its settings into it;
    // replacing the file would lose hostname.
    ASSERT_TRUE(read.write(configuration()));
    EXPECT_EQ(IniFile::GetPrivateProfileString("Remote", "hostname", "", 260, configuration()),
              "erp1");
    EXPECT_EQ(BackendStandinSettings::read(configuration()).switches, top + "/faults.ini");
}

TEST_F(BackendStandinTest, ServedClassIsTheConfiguredTheRegisteredOrTheDefaultOne)
{
    // Registers a ProgID with nothing but its CLSID value, which is enough for the third row to
    // find other_class.
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "Tevo.Application.Test\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("", StringFromCLSID(other_class)), ERROR_SUCCESS);
    // A configured class wins, with or without braces and in either case of letters; next comes
    // the class registered for the ProgID, then the default. A text that is no class fails and
    // doesn't fall back.
    const struct
    {
        const char* prog_id;
        const char* class_id;
        bool ok;
        CLSID served;
    } cases[] = {
        {"Tevo.Application", "{8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14}", true, other_class},
        {"Tevo.Application", "8d1a3e52-6b0c-4f7a-9e21-3c5b7d9f0a14", true, other_class},
        {"Tevo.Application.Test", "", true, other_class},
        {"Tevo.Application", "", true, BackendStandinClsid},
        {"Tevo.Application", "not a class", false, GUID_NULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prog_id) + " " + c.class_id);
        BackendStandinSettings settings;
        settings.prog_id = c.prog_id;
        settings.class_id = c.class_id;
        CLSID served;
        EXPECT_EQ(settings.served_class(served), c.ok);
        // After a failure the served class isn't compared, so GUID_NULL in the last row is just a
        // filler.
        if (c.ok) {
            EXPECT_EQ(served, c.served);
        }
    }
}

TEST_F(BackendStandinTest, ProgramRegistersItselfOnlyInTheRegistryThatItsEnvironmentNames)
{
    write_file(configuration(), "[Automation]\nclassName=Tevo.Application.Prod\n"
                                "classId={8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14}\n");
    // Without the variable the program refuses with exit code 6 and registers nothing.
    EXPECT_EQ(run_program(QStringLiteral("/RegServer"), false), 6);
    EXPECT_EQ(default_value("Tevo.Application.Prod\\CLSID"), "<missing>");

    EXPECT_EQ(run_program(QStringLiteral("/RegServer"), true), 0);
    ::setenv("LINDRAL_REGISTRY_DIR", (top + "/registry").c_str(), 1);
    // The variable set above names the directory that the child was given, so the lookups from
    // here on read what the child wrote.
    const std::string class_key = "CLSID\\{8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14}";
    EXPECT_EQ(default_value("Tevo.Application.Prod\\CLSID"),
              "{8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14}");
    // The program registers its own path with symbolic links resolved, hence canonical; a build
    // directory reached through a link would otherwise give a different text.
    EXPECT_EQ(default_value(class_key + "\\LocalServer32"),
              backend_standin_command_line(std::filesystem::canonical(BACKEND_STANDIN).string(),
                                           configuration()));

    // The mode is accepted with a dash as well as with a slash.
    EXPECT_EQ(run_program(QStringLiteral("-UnregServer"), true), 0);
    EXPECT_EQ(default_value("Tevo.Application.Prod\\CLSID"), "<missing>");
    EXPECT_EQ(default_value(class_key + "\\LocalServer32"), "<missing>");
}

} // namespace
