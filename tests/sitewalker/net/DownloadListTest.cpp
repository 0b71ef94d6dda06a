// The control's downloads against the portal stand-in on loopback: how requests go on the wire,
// how their data reaches the plug-in core, and the login a server asks for.
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/net/CDownloadSink.h>
#include <sitewalker/net/DownloadHost.h>
#include <sitewalker/net/DownloadList.h>
#include <sitewalker/ui/CLoginDialog.h>

#include <support/PlatformFixture.h>

#include <standins/PortalStandin.h>

#include <com/Com.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Runs the Qt event loop of this thread while it waits, since the downloads make their progress
// there; a plain sleep would stall them. The condition is evaluated many times, and once more
// after the time is up, so it must not have side effects that matter.
bool wait_for(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A toolbar that keeps what its relation files held when they were handed to it, and the
// record names of every build of its atoms.
class RecordingToolbar : public WebToolBar
{
public:
    std::vector<std::vector<std::string>> builds;
    void BuildAtoms(const std::vector<std::unique_ptr<AtomRecord>>& records) override
    {
        // The names are copied, because the records belong to the caller. The base class is still
        // called, so that the toolbar is really built.
        std::vector<std::string> names;
        for (const auto& record : records)
            names.push_back(record->name);
        builds.push_back(names);
        WebToolBar::BuildAtoms(records);
    }
    std::vector<std::string> drop_rules;
    void LoadDropRules(const std::string& file) override
    {
        // The file has to be read during this call, as it is removed afterwards. Binary mode keeps
        // the \r\n of the line ends. The base class is not called, so no rules take effect.
        std::ifstream in(file, std::ios::binary);
        drop_rules.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        files.push_back(file);
    }
    std::vector<std::string> files;
};

// A toolbar list that keeps every definition chunk with its offset, and every end of a
// definition's stream.
class RecordingToolbars : public WebMultiToolbar
{
public:
    std::vector<std::pair<long, std::string>> chunks;
    void OnDefinitionData(const void* stream, std::string_view chunk, long offset,
                          const std::string& url) override
    {
        // The chunk is a view that need not outlive the call, so its text is copied. The base
        // class then parses it as usual, which is what leads to BuildAtoms.
        chunks.emplace_back(offset, std::string(chunk));
        WebMultiToolbar::OnDefinitionData(stream, chunk, offset, url);
    }
    std::vector<std::pair<std::string, bool>> ends;
    void OnDefinitionEnd(const void* stream, const std::string& url, bool complete) override
    {
        ends.emplace_back(url, complete);
        WebMultiToolbar::OnDefinitionEnd(stream, url, complete);
    }
    std::vector<std::string> reloads;
    // Only noted: without the base class no new download starts, and the number of requests stays
    // what the test expects.
    void ReloadToolbar(const std::string& url) override { reloads.push_back(url); }
};

// The control as its downloads see it: a plug-in instance with a toolbar list, and a record of
// every call.
class RecordingHost : public DownloadHost
{
public:
    RecordingHost()
    {
        instance.record = new PluginInstance;
        // The list must be a RecordingToolbars, because toolbars() casts to that type without a
        // check.
        instance.record->toolbars = std::make_unique<RecordingToolbars>();
    }
    ~RecordingHost() override { (void)PluginDestroyInstance(&instance); }

    PluginHandle* PluginInstanceHandle() override { return &instance; }
    void FlushRecords(const std::string& url) override
    {
        // The URL is noted before the hook runs, since the hook may destroy the very DownloadList
        // that is making this call.
        flushed.push_back(url);
        if (on_flush)
            on_flush();
    }
    std::function<void()> on_flush;
    void OnServerActions(const std::string& text) override { actions.push_back(text); }
    void ToolbarLoadFailed(WebToolBar* toolbar, const std::string& reason) override
    {
        texts.emplace_back(toolbar, reason);
    }
    void SetToolbarCredentials(WebToolBar* toolbar, const std::string& name,
                               const std::string& password) override
    {
        logins.push_back(name + ":" + password);
    }

    RecordingToolbars& toolbars()
    {
        return static_cast<RecordingToolbars&>(*instance.record->toolbars);
    }

    PluginHandle instance;
    std::vector<std::string> flushed;
    std::vector<std::string> actions;
    std::vector<std::pair<WebToolBar*, std::string>> texts;
    std::vector<std::string> logins;
};

// Answers each login dialog from a list of (name, password, accept); records the host shown.
class ScriptedLogin : public LoginPresenter
{
public:
    // An answer with accept set to false still fills in its name and password, which lets a test
    // prove that a cancelled login is not used.
    struct Answer
    {
        std::string name, password;
        bool accept = true;
    };
    std::vector<Answer> answers;
    std::vector<std::string> hosts;
    std::function<void()> while_shown;

    int present(CLoginDialog& dialog) override
    {
        hosts.push_back(dialog.HostLabel()->text().toStdString());
        // The hook runs while the dialog counts as open. The dialog is still used after it, so it
        // must outlive whatever the hook destroys.
        if (while_shown)
            while_shown();
        // The host was added above, so the count is one ahead of the index: the first dialog takes
        // answers[0]. Once the answers run out, each further dialog is cancelled, which also keeps
        // a repeated question from looping.
        if (hosts.size() > answers.size())
            return QDialog::Rejected;
        const Answer& answer = answers[hosts.size() - 1];
        dialog.UserNameEdit()->setText(QString::fromStdString(answer.name));
        dialog.PasswordEdit()->setText(QString::fromStdString(answer.password));
        return answer.accept ? QDialog::Accepted : QDialog::Rejected;
    }
};

// The server asks for one login in its manager: "OnData" calls are recorded.
class Manager final : public DispatchObject<>
{
public:
    Manager() : DispatchObject({{"OnData", 1}}) {}
    std::vector<std::string> data;

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>& args, VARIANT&) override
    {
        // A call without arguments is noted as "(none)", to tell it from a call with an empty
        // text.
        data.push_back(args.empty() ? std::string("(none)") : args[0].bstrVal());
        return S_OK;
    }
};

class DownloadListTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        // `top` comes from the base class, so it must be set up first. The directories come next,
        // because the fixture files are written into them.
        PlatformFixture::SetUp();
        fixtures = top + "/portal";
        std::filesystem::create_directories(fixtures + "/kvnp$30000/Action");
        definition = read_file(std::string(SITEWALKER_TEST_DATA) + "/toolbar.kvdc");
        ASSERT_FALSE(definition.empty());
        write_file(fixtures + "/kvnp$30000/toolbar.kvdc", definition);
        write_file(fixtures + "/kvnp$30000/toolbar.rel", "Sales\t2\r\n");
        // The same definition under a suffix that brings no relation file, for tests that want
        // exactly one request.
        write_file(fixtures + "/kvnp$30000/toolbar.kvd", definition);
        write_file(fixtures + "/kvnp$30000/empty.kvdc", "");
        routes("{}");
        ASSERT_TRUE(
            standin.start(PORTAL_STANDIN, fixtures, top + "/routes.json", top + "/journal.jsonl"));
        // install returns the presenter it replaces. TearDown puts that one back, as `login` goes
        // away with the fixture.
        login_installed = login_presenter().install(&login);
    }
    void TearDown() override
    {
        login_presenter().install(login_installed);
        standin.stop();
        PlatformFixture::TearDown();
    }

    void routes(const std::string& json) { write_file(top + "/routes.json", json); }

    // Waits until the list ran dry and the stand-in journalled `requests` answers.
    std::vector<PortalJournalEntry> settle(DownloadList& list, std::size_t requests)
    {
        // More requests than expected also end the wait, so a test that wants an exact number has
        // to check it itself. On a timeout the failure is noted and the journal is returned as it
        // stands.
        EXPECT_TRUE(wait_for(
            [&] { return list.RunningCount() == 0 && standin.journal().size() >= requests; }));
        QCoreApplication::processEvents(); // deferred deletions of the finished downloads
        return standin.journal();
    }

    // The result points into the journal passed in and is valid no longer than that vector. It is
    // null when no entry has the path.
    static const PortalJournalEntry* find(const std::vector<PortalJournalEntry>& journal,
                                          const std::string& path)
    {
        for (const PortalJournalEntry& entry : journal)
            if (entry.path == path)
                return &entry;
        return nullptr;
    }

    std::string fixtures;
    std::string definition;
    PortalStandin standin;
    ScriptedLogin login;
    LoginPresenter* login_installed = nullptr;
    RecordingHost host;
};

TEST_F(DownloadListTest, LongUrlsGoAsPostsOfTheirQueryOrTheirTail)
{
    const std::string prefix = standin.url("/");
    const struct
    {
        const char* name;
        std::string url;
        std::string method;
        std::string target;
        long long body_size;
    } cases[] = {
        {"1791", prefix + std::string(1791 - prefix.size(), 'g'), "GET",
         "/" + std::string(1791 - prefix.size(), 'g'), 0},
        {"1792, ? at 100",
         prefix + std::string(100 - prefix.size(), 'p') + "?" + std::string(1792 - 101, 'q'),
         "POST", "/" + std::string(100 - prefix.size(), 'p'), 1692},
        {"2000, no ?", prefix + std::string(2000 - prefix.size(), 'n'), "POST",
         "/" + std::string(1789 - prefix.size(), 'n') + "???", 212},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name begins with the intended length. The port, and with it the prefix, can vary in
        // length, so the padding is checked here before anything is sent.
        ASSERT_EQ(std::to_string(c.url.size()), std::string(c.name).substr(0, 4));
        std::filesystem::remove(top + "/journal.jsonl");
        DownloadList list(host);
        ASSERT_EQ(list.StartDownload(c.url), S_OK);
        const auto journal = settle(list, 1);
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].method, c.method);
        EXPECT_EQ(journal[0].target, c.target);
        EXPECT_EQ(journal[0].body_size, c.body_size);
        if (c.method == "POST") {
            EXPECT_EQ(journal[0].header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(journal[0].body.back(), '\0');
            // Leaves out the closing zero to find where the body starts in the URL: 2000 - 212 + 1
            // = 1789, and 1792 - 1692 + 1 = 101, the character after the "?".
            EXPECT_EQ(journal[0].body.substr(0, 3),
                      c.url.substr(c.url.size() - c.body_size + 1, 3));
        } else {
            EXPECT_EQ(journal[0].header("Content-Type"), "");
        }
    }
}

TEST_F(DownloadListTest, ADefinitionArrivesInOrderWhateverTheWritesAndEndsOnce)
{
    const std::string url = standin.url("/kvnp$30000/toolbar.kvdc?USERNAME=u1");
    std::vector<std::vector<std::string>> names;
    // The definition is sent twice, the second time in small writes, so that lines are split
    // across chunks. Both runs must give the same records.
    for (const int write_size : {0, 7}) {
        SCOPED_TRACE(write_size);
        routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"write_size": )" +
               std::to_string(write_size) + R"(, "delay_ms": 1}}})");
        RecordingHost fresh;
        RecordingToolbar toolbar;
        toolbar.SetDefinitionUrl(url);
        fresh.toolbars().AddToolbar(&toolbar);
        DownloadList list(fresh);
        ASSERT_EQ(list.StartDownload(url), S_OK);
        std::filesystem::remove(top + "/journal.jsonl");
        settle(list, 2);
        std::string whole;
        for (const auto& [offset, chunk] : fresh.toolbars().chunks) {
            // Each offset must equal the number of bytes received so far, which rules out gaps,
            // overlaps and chunks out of order.
            EXPECT_EQ(offset, static_cast<long>(whole.size()));
            whole += chunk;
        }
        EXPECT_EQ(whole, definition);
        if (write_size == 7) {
            EXPECT_GT(fresh.toolbars().chunks.size(), 10u);
        }
        // The first toolbar is built once, from its records up to its end line.
        ASSERT_EQ(toolbar.builds.size(), 1u);
        std::vector<std::string> parsed = toolbar.builds[0];
        // Only the first six names are compared. The minimum keeps resize from filling up a
        // shorter list with empty names.
        parsed.resize(std::min<std::size_t>(parsed.size(), 6));
        names.push_back(parsed);
        EXPECT_EQ(fresh.flushed, std::vector<std::string>{url});
        EXPECT_EQ(fresh.toolbars().ends, (std::vector<std::pair<std::string, bool>>{{url, true}}));
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], (std::vector<std::string>{"Sales", "Orders", "Sales_Orders", "Quotes",
                                                  "Reports", "Revenue"}));
    EXPECT_EQ(names[0], names[1]);
}

TEST_F(DownloadListTest, OnlyAKvdcPathAsksForItsRelationFile)
{
    // The suffix counts at the end of the path, not of the whole URL: the last two cases end in
    // ".kvdc", but within their query. In the first, the dot of "john.doe" must not be mistaken
    // for the start of the suffix.
    const struct
    {
        std::string target;
        std::string relations; // "" : none asked
    } cases[] = {
        {"/kvnp$30000/toolbar.kvdc?USERNAME=john.doe", "/kvnp$30000/toolbar.rel"},
        {"/kvnp$30000/toolbar.kvd?x=a.kvdc", ""},
        {"/kvnp$30000/Action/5?f=.kvdc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::filesystem::remove(top + "/journal.jsonl");
        DownloadList list(host);
        ASSERT_EQ(list.StartDownload(standin.url(c.target)), S_OK);
        const auto journal = settle(list, c.relations.empty() ? 1 : 2);
        std::vector<std::string> paths;
        for (const auto& entry : journal)
            paths.push_back(entry.path);
        const std::size_t want = c.relations.empty() ? 1u : 2u;
        EXPECT_EQ(paths.size(), want);
        if (!c.relations.empty()) {
            ASSERT_NE(find(journal, c.relations), nullptr);
            // The query goes along unchanged, so the relation file is requested as
            // toolbar.rel?USERNAME=john.doe.
            EXPECT_EQ(find(journal, c.relations)->target,
                      c.relations + c.target.substr(c.target.find('?')));
        }
    }
}

TEST_F(DownloadListTest, ARelationFileReachesItsToolbarsAsATemporaryFileThatIsRemovedAfter)
{
    const std::string url = standin.url("/kvnp$30000/toolbar.kvdc");
    // Two toolbars share one definition URL. A single pair of requests serves both, and each is
    // handed the rules once.
    RecordingToolbar first, second;
    first.SetDefinitionUrl(url);
    second.SetDefinitionUrl(url);
    host.toolbars().AddToolbar(&first);
    host.toolbars().AddToolbar(&second);
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(url), S_OK);
    settle(list, 2);
    ASSERT_TRUE(wait_for([&] { return second.drop_rules.size() == 1; }));
    EXPECT_EQ(first.drop_rules, std::vector<std::string>{"Sales\t2\r\n"});
    EXPECT_EQ(second.drop_rules, first.drop_rules);
    ASSERT_EQ(first.files.size(), 1u);
    // rfind with position 0 looks at the start of the text only, so this asks whether the path
    // begins with the temporary directory and "/ZLS".
    EXPECT_EQ(first.files[0].rfind(QDir::tempPath().toStdString() + "/ZLS", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(first.files[0]));
}

TEST_F(DownloadListTest, AnActionReplyArrivesWholeAtItsEndAndAnEmptyOneStillArrives)
{
    write_file(fixtures + "/kvnp$30000/Action/ExternalAction", "#ACTION=NOTIFY\r\nline two\r\n");
    write_file(fixtures + "/kvnp$30000/Action/ExternalData", "");
    // The reply comes three bytes at a time, yet it must be handed over as one text. Chunks passed
    // on as they arrive would leave many entries in host.actions.
    routes(
        R"({"routes": {"/kvnp$30000/Action/ExternalAction": {"write_size": 3, "delay_ms": 1}}})");
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(standin.url("/kvnp$30000/Action/ExternalAction?a=1")), S_OK);
    settle(list, 1);
    ASSERT_EQ(list.StartDownload(standin.url("/kvnp$30000/Action/ExternalData")), S_OK);
    // The journal still holds the first request, hence two. The empty reply must produce a call
    // with an empty text, or whoever waits for the answer would hear nothing.
    settle(list, 2);
    EXPECT_EQ(host.actions,
              (std::vector<std::string>{"#ACTION=NOTIFY\r\nline two\r\n", std::string()}));
}

TEST_F(DownloadListTest, ARequestersDataGoesToItsManagerByName)
{
    write_file(fixtures + "/kvnp$30000/answer.txt", "reply for the manager");
    // Held here for the whole test, so the manager is still there to be asked when the download
    // has ended.
    ComPtr<Manager> manager(new Manager);
    auto notification = std::make_unique<UrlNotification>();
    // With a manager set, the text names the method to call on it, and the body of the answer
    // becomes that method's first argument.
    notification->text = "OnData";
    notification->manager = manager.get();
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(standin.url("/kvnp$30000/answer.txt"), std::move(notification)),
              S_OK);
    settle(list, 1);
    EXPECT_EQ(manager->data, std::vector<std::string>{"reply for the manager"});
}

TEST_F(DownloadListTest, AFailedDefinitionSaysSoOnItsToolbar)
{
    RecordingToolbar toolbar, other;
    const std::string url = standin.url("/kvnp$30000/missing.kvdc");
    toolbar.SetDefinitionUrl(url);
    toolbar.SetLoading(true);
    // A second toolbar with another URL is loading too, and it is added to the list first. The
    // failure must therefore be matched by URL and not land on the first toolbar or on whichever
    // is loading.
    other.SetDefinitionUrl(standin.url("/kvnp$30000/toolbar.kvdc"));
    other.SetLoading(true);
    host.toolbars().AddToolbar(&other);
    host.toolbars().AddToolbar(&toolbar);
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(url), S_OK);
    settle(list, 1);
    EXPECT_TRUE(toolbar.LoadFailed());
    EXPECT_EQ(toolbar.GetNoticeText(), WebToolBar::LoadFailedText);
    EXPECT_FALSE(other.LoadFailed());
    EXPECT_TRUE(toolbar.builds.empty());
    // A failed definition goes no further: no records are flushed, nothing is built and no rules
    // are loaded.
    EXPECT_TRUE(host.flushed.empty());
    EXPECT_TRUE(toolbar.drop_rules.empty());
}

// The same fixture with a portal that demands the login u1 / pw for the definition, its relation
// file and an action. One toolbar is already in the list, waiting for the definition.
class DownloadLoginTest : public DownloadListTest
{
protected:
    void SetUp() override
    {
        DownloadListTest::SetUp();
        routes(R"({"routes": {
            "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "pw"},
            "/kvnp$30000/toolbar.rel": {"challenge": "Portal", "user": "u1", "password": "pw"},
            "/kvnp$30000/Action/ExternalAction":
                {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
        url = standin.url("/kvnp$30000/toolbar.kvdc?USERNAME=u1");
        toolbar.SetDefinitionUrl(url);
        host.toolbars().AddToolbar(&toolbar);
    }
    std::string url;
    RecordingToolbar toolbar;
};

TEST_F(DownloadLoginTest, TheLoginGoesAsAHeaderToItsOriginAndTheRequestIsSentAgain)
{
    // The first answer is accepted with nothing filled in. It must bring the dialog up again
    // without a request, which is why there are two dialogs but just one 401.
    login.answers = {{"", "", true}, {"u1", "pw", true}};
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(url), S_OK);
    const auto journal = settle(list, 3);
    EXPECT_EQ(login.hosts, (std::vector<std::string>{"http://" + standin.address(),
                                                      "http://" + standin.address()}));
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].status, 401);
    EXPECT_EQ(journal[0].header("Authorization"), "");
    EXPECT_EQ(journal[1].status, 200);
    EXPECT_EQ(journal[1].target, "/kvnp$30000/toolbar.kvdc?USERNAME=u1");
    EXPECT_EQ(journal[1].header("Authorization"), "Basic dTE6cHc=");
    // The relation file is behind the same challenge, yet it gets 200 at its first try and without
    // a third dialog: the login is kept for the origin.
    EXPECT_EQ(journal[2].path, "/kvnp$30000/toolbar.rel");
    EXPECT_EQ(journal[2].status, 200);
    EXPECT_EQ(toolbar.GetDefinitionUrl(), url);
    // The control is told of the login once; the empty attempt is not passed on.
    EXPECT_EQ(host.logins, std::vector<std::string>{"u1:pw"});
    EXPECT_EQ(host.flushed, std::vector<std::string>{url});
    ASSERT_EQ(toolbar.builds.size(), 1u);
    EXPECT_GE(toolbar.builds[0].size(), 5u);
    for (const auto& entry : journal)
        EXPECT_EQ(entry.target.find("pw"), std::string::npos) << entry.target;

    // Another origin (the same host on another port) is not given the login.
    PortalStandin other;
    ASSERT_TRUE(other.start(PORTAL_STANDIN, fixtures, "", top + "/other.jsonl"));
    ASSERT_EQ(list.StartDownload(other.url("/kvnp$30000/toolbar.rel")), S_OK);
    ASSERT_TRUE(wait_for([&] { return other.journal().size() == 1; }));
    EXPECT_EQ(other.journal()[0].header("Authorization"), "");
    EXPECT_EQ(other.journal()[0].status, 200);
}

TEST_F(DownloadLoginTest, ARefusedPostIsSentAgainWithItsBodyAndItsRequester)
{
    login.answers = {{"u1", "pw", true}};
    // The 1800 characters of the query take the URL past the GET limit, so the request goes out as
    // a POST whose body has to be kept for the second attempt.
    const std::string action =
        standin.url("/kvnp$30000/Action/ExternalAction?") + std::string(1800, 'b');
    write_file(fixtures + "/kvnp$30000/Action/ExternalAction", "#ACTION=NOTIFY\r\n");
    auto notification = std::make_unique<UrlNotification>();
    // Without a manager, the text is taken as the URL of the toolbar to reload.
    notification->text = url; // a reload of the toolbar once the answer comes
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(action, std::move(notification)), S_OK);
    const auto journal = settle(list, 2);
    ASSERT_GE(journal.size(), 2u);
    // Both attempts must be alike in method, address and body, down to the closing zero. An upload
    // that was already read to its end would leave the second body empty.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(journal[i].method, "POST");
        EXPECT_EQ(journal[i].target, "/kvnp$30000/Action/ExternalAction");
        EXPECT_EQ(journal[i].body, std::string(1800, 'b') + '\0');
    }
    EXPECT_EQ(journal[1].header("Authorization"), "Basic dTE6cHc=");
    // One entry only: the text that came with the 401 is not handed on as an action.
    EXPECT_EQ(host.actions, std::vector<std::string>{"#ACTION=NOTIFY\r\n"});
    // The requester's record came along: its toolbar is reloaded once the answer is there.
    EXPECT_EQ(host.toolbars().reloads, std::vector<std::string>{url});
}

TEST_F(DownloadLoginTest, CancelFailsTheToolbarWithTheCancelTextAndRequestsNothingMore)
{
    // Name and password are right but the dialog is cancelled, so any use of them would show as a
    // second request or as an entry in host.logins.
    login.answers = {{"u1", "pw", false}};
    DownloadList list(host);
    ASSERT_EQ(list.StartDownload(url), S_OK);
    const auto journal = settle(list, 1);
    // The notice may come later than the end of the download, so it is waited for separately.
    ASSERT_TRUE(wait_for([&] { return !host.texts.empty(); }));
    EXPECT_EQ(journal.size(), 1u);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].first, &toolbar);
    EXPECT_EQ(host.texts[0].second, DownloadList::LoginCancelledText);
    EXPECT_TRUE(host.logins.empty());
    EXPECT_TRUE(host.flushed.empty());
}

TEST_F(DownloadLoginTest, AListDestroyedWhileTheUserIsAskedSendsNothingMore)
{
    login.answers = {{"u1", "pw", true}};
    auto list = std::make_unique<DownloadList>(host);
    // The list goes away inside its own call to the presenter, and the dialog is then accepted
    // with a valid login. When present returns, the list must notice that it is gone and touch
    // none of its members.
    login.while_shown = [&] { list.reset(); };
    ASSERT_EQ(list->StartDownload(url), S_OK);
    ASSERT_TRUE(wait_for([&] { return !list; }));
    // Time for a retry to reach the stand-in, had one been sent.
    wait_for([&] { return standin.journal().size() > 1; }, 300);
    // Just the request that was refused; the accepted login neither leads to a retry nor reaches
    // the control.
    EXPECT_EQ(standin.journal().size(), 1u);
    EXPECT_TRUE(host.logins.empty());
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(DownloadLoginTest, CredentialsInAUrlNeverGoOnTheWire)
{
    // The challenge is answered by nobody but the user, who cancels.
    DownloadList list(host);
    std::string with_login = url;
    with_login.insert(with_login.find("://") + 3, "u1:pw@");
    ASSERT_EQ(list.StartDownload(with_login), S_OK);
    const auto journal = settle(list, 1);
    // The dialog came up although the URL carried a login. No answers are scripted, so it is
    // cancelled and the one request stays alone.
    EXPECT_EQ(login.hosts.size(), 1u);
    EXPECT_EQ(journal.size(), 1u);
    for (const auto& entry : journal) {
        SCOPED_TRACE(entry.target);
        EXPECT_EQ(entry.header("Authorization"), "");
        EXPECT_EQ(entry.target.find("pw"), std::string::npos);
    }
}

TEST_F(DownloadListTest, OnlyHttpAndHttpsAreRequested)
{
    DownloadList list(host);
    for (const std::string url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x.kvdc", "javascript:alert(1)", "", "HTTP:/x"}) {
        SCOPED_TRACE(url);
        // Refused at once by the return value, before any request is made. "HTTP:/x" has a fitting
        // scheme but lacks the second slash, and the empty URL has no scheme at all.
        EXPECT_EQ(list.StartDownload(url), INET_E_UNKNOWN_PROTOCOL);
    }
    EXPECT_EQ(list.RunningCount(), 0u);
    // The scheme is accepted in capitals too. The .kvd suffix asks for no relation file, so one
    // request is all there is.
    ASSERT_EQ(list.StartDownload("HTTP://" + standin.address() + "/kvnp$30000/toolbar.kvd"), S_OK);
    EXPECT_EQ(settle(list, 1).size(), 1u);
}

TEST_F(DownloadListTest, AListDestroyedDuringADelayedBodyAbortsItWithoutAWord)
{
    // Twenty bytes every 200 ms keep the transfer going long enough for the list to be destroyed
    // in the middle of it.
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvd": {"write_size": 20, "delay_ms": 200}}})");
    auto list = std::make_unique<DownloadList>(host);
    ASSERT_EQ(list->StartDownload(standin.url("/kvnp$30000/toolbar.kvd")), S_OK);
    // The first write has arrived; the rest is still to come.
    ASSERT_TRUE(wait_for([&] { return !host.toolbars().chunks.empty(); }));
    list.reset();
    ASSERT_TRUE(wait_for([&] { return standin.journal().size() == 1; }));
    EXPECT_FALSE(standin.journal()[0].complete);
    // Lets events that were already queued run, so that a late call to the host would show in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.flushed.empty());
    EXPECT_TRUE(host.actions.empty());
    // Not even an end marked as incomplete is reported, since nobody is left to act on it.
    EXPECT_TRUE(host.toolbars().ends.empty());
}

TEST_F(DownloadListTest, AListDestroyedByWhatItsDataReachedStopsThere)
{
    // A toolbar built from the definition may bring the control down with it.
    auto list = std::make_unique<DownloadList>(host);
    // The list is destroyed from within FlushRecords, that is, while it is still handling its own
    // data. After that call returns, it must not use any of its members.
    host.on_flush = [&] { list.reset(); };
    RecordingToolbar toolbar;
    const std::string url = standin.url("/kvnp$30000/toolbar.kvdc");
    toolbar.SetDefinitionUrl(url);
    host.toolbars().AddToolbar(&toolbar);
    ASSERT_EQ(list->StartDownload(url), S_OK);
    ASSERT_TRUE(wait_for([&] { return !list; }));
    // Gives stray work up to half a second to show itself. The result is ignored, because a
    // request for the relation file may or may not have gone out before.
    wait_for([&] { return standin.journal().size() >= 2; }, 500);
    // Objects given to deleteLater are not reliably destroyed by processEvents alone. Forcing it
    // here makes them go while the test still runs, so a fault in their destruction shows up in
    // this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.flushed, std::vector<std::string>{url});
    EXPECT_TRUE(host.texts.empty());
}

} // namespace
