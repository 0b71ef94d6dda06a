// The demo's host program as scripts/run.sh starts it: the control made by class id from the
// registry connects to the portal named in its environment as the user "demo".
#include <support/PlatformFixture.h>

#include <standins/PortalStandin.h>

#include <com/Com.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

class PortalHostTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the journal's path is built from `top`.
        PlatformFixture::SetUp();
        // The demo's own routes: its second toolbar wants a login.
        ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES,
                                  std::string(PORTAL_DEMO_FIXTURES) + "/routes.json",
                                  top + "/journal.jsonl"));
    }
    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
        standin.stop();
        PlatformFixture::TearDown();
    }

    // A failed ASSERT in here leaves this function only; the calling test goes on.
    void start_host(const std::string& address, const std::string& login = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both portal variables are either set or removed, so values from the shell that runs the
        // tests cannot reach the host.
        environment.remove("LINDRAL_PORTAL_LOGIN");
        if (!login.empty())
            environment.insert("LINDRAL_PORTAL_LOGIN", QString::fromStdString(login));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (address.empty())
            environment.remove("LINDRAL_PORTAL_ADDRESS");
        else
            environment.insert("LINDRAL_PORTAL_ADDRESS", QString::fromStdString(address));
        host.setProcessEnvironment(environment);
        host.start(PORTAL_HOST, {});
        ASSERT_TRUE(host.waitForStarted(5000));
    }

    bool definition_requested()
    {
        // The whole target is compared, query included, so a request for another user or one that
        // was refused does not count.
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.method == "GET" && entry.target == "/kvnp$30000/toolbar.kvdc?USERNAME=demo" &&
                entry.status == 200)
                return true;
        return false;
    }

    PortalStandin standin;
    QProcess host;
};

TEST_F(PortalHostTest, TheRegisteredControlRequestsTheDemoDefinitionAsTheDemoUser)
{
    ASSERT_EQ(CoInitialize(), S_OK);
    // The host is a separate process that finds the module through the registry, so the
    // registration must be done before it starts. The path is made absolute, to hold whatever
    // directory the host runs in; canonical throws if the module is not there.
    ASSERT_EQ(RegisterServerLibrary(std::filesystem::canonical(SITEWALKER_MODULE).string()), S_OK);
    CoUninitialize();
    start_host(standin.address());
    QElapsedTimer clock;
    clock.start();
    // Waiting for the host's end in steps of 50 ms serves as the pause between looks at the
    // journal. The loop also stops when the host dies, so a crash does not cost the full ten
    // seconds.
    while (!definition_requested() && host.state() == QProcess::Running && clock.elapsed() < 10000)
        host.waitForFinished(50);
    EXPECT_TRUE(definition_requested()) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.state(), QProcess::Running) << "the host stays up with its toolbars";
}

TEST_F(PortalHostTest, TheSecondToolbarCarriesItsLoginAsAHeaderOnly)
{
    ASSERT_EQ(CoInitialize(), S_OK);
    ASSERT_EQ(RegisterServerLibrary(std::filesystem::canonical(SITEWALKER_MODULE).string()), S_OK);
    CoUninitialize();
    start_host(standin.address(), "u1:pw");
    // Returns a copy of the first request for the accounts file, whatever its status. Because it
    // is the first, a status of 200 below means that no 401 came before it.
    const auto accounts = [&]() -> std::optional<PortalJournalEntry> {
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.path == "/kvnp$30000/accounts.kvdc")
                return entry;
        return std::nullopt;
    };
    QElapsedTimer clock;
    clock.start();
    while (!(definition_requested() && accounts()) && host.state() == QProcess::Running &&
           clock.elapsed() < 10000)
        host.waitForFinished(50);
    const std::optional<PortalJournalEntry> entry = accounts();
    ASSERT_TRUE(entry.has_value()) << host.readAllStandardError().toStdString();
    EXPECT_EQ(entry->status, 200) << "no login dialog was needed";
    EXPECT_EQ(entry->target, "/kvnp$30000/accounts.kvdc?USERNAME=demo");
    // This is the Base64 form of "u1:pw", the login given to start_host.
    EXPECT_EQ(entry->header("Authorization"), "Basic dTE6cHc=");
    // The password must not show up in the address of any request, not just in that of the
    // accounts file.
    for (const PortalJournalEntry& each : standin.journal())
        EXPECT_EQ(each.target.find("pw"), std::string::npos) << each.target;
    EXPECT_EQ(host.state(), QProcess::Running);
}

TEST_F(PortalHostTest, WithoutTheControlOrTheAddressTheHostSaysWhatIsMissing)
{
    // The test registers no module, so its second case has a valid address but no class to create.
    // Each message must name the thing that is lacking.
    const struct
    {
        const char* what;
        bool address;
        const char* message;
    } cases[] = {
        {"no address", false, "LINDRAL_PORTAL_ADDRESS"},
        {"control not registered", true, "not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start_host(c.address ? standin.address() : "");
        // The host has to end by itself here. It must also be gone before the next case, which
        // starts the same QProcess again.
        ASSERT_TRUE(host.waitForFinished(10000));
        EXPECT_NE(host.exitCode(), 0);
        EXPECT_NE(host.readAllStandardError().toStdString().find(c.message), std::string::npos);
    }
    EXPECT_TRUE(standin.journal().empty());
}

} // namespace
