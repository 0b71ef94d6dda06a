// The control made in-process and connected to the portal stand-in as the portal tab connects
// it: the definition comes over the control's own downloads, its toolbar's tree is built in a
// real atom tree, a click in that tree reaches the program's navigation callback, a server that
// asks for a login is answered through the login dialog (and the password goes nowhere but the
// header), and a control whose window ends while a body is on its way hears nothing more of it.
#include "ControlHostKit.h"

#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/ctrl/CSitewalkerCtrl.h>
#include <sitewalker/net/DownloadList.h>
#include <sitewalker/ui/CLoginDialog.h>
#include <sitewalker/ui/CTbTreeCtrl.h>

#include <support/PlatformFixture.h>

#include <standins/PortalStandin.h>

#include <com/Com.h>
#include <com/NavigatorInterfaces.h>
#include <com/Registration.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace control_host;

namespace {

bool wait_for(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The real control; only its error box is kept from the screen.
class PortalCtrl final : public CSitewalkerCtrl
{
public:
    std::vector<std::int16_t> errors;

protected:
    void ShowError(std::int16_t code, const std::string&, long) override { errors.push_back(code); }
};

// Answers each login dialog from a list of (name, password, accept); records the host shown.
class ScriptedLogin : public LoginPresenter
{
public:
    struct Answer
    {
        std::string name, password;
        bool accept = true;
    };
    std::vector<Answer> answers;
    std::vector<std::string> hosts;

    int present(CLoginDialog& dialog) override
    {
        hosts.push_back(dialog.HostLabel()->text().toStdString());
        if (hosts.size() > answers.size())
            return QDialog::Rejected;
        const Answer& answer = answers[hosts.size() - 1];
        dialog.UserNameEdit()->setText(QString::fromStdString(answer.name));
        dialog.PasswordEdit()->setText(QString::fromStdString(answer.password));
        return answer.accept ? QDialog::Accepted : QDialog::Rejected;
    }
};

// The program's toolbar manager: keeps the arguments of each announcement, joined by "|".
class RecordingManager final : public DispatchObject<IDispatch>
{
public:
    explicit RecordingManager(std::vector<std::string>& announced)
        : DispatchObject({{"NewToolbarReceived", 1}}), announced(announced)
    {
    }

protected:
    HRESULT Call(DISPID member, WORD, std::vector<VARIANT>& args, VARIANT&) override
    {
        if (member != 1)
            return DISP_E_MEMBERNOTFOUND;
        std::string text;
        for (const VARIANT& arg : args)
            text += (arg.vt() == VT_BSTR ? arg.bstrVal() : std::string("#")) + "|";
        announced.push_back(text);
        return S_OK;
    }

private:
    std::vector<std::string>& announced;
};

// The texts of a tree's items, a folder's children behind it as "folder/child".
std::vector<std::string> item_texts(const QTreeWidget& tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree.topLevelItem(i);
        texts.push_back(top->text(0).toStdString());
        for (int j = 0; j < top->childCount(); ++j)
            texts.push_back(top->text(0).toStdString() + "/" +
                            top->child(j)->text(0).toStdString());
    }
    return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ControlPortalTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoInitialize();
        parent = std::make_unique<QWidget>();
        parent->resize(240, 300);
        routes("{}");
        ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES, top + "/routes.json",
                                  top + "/journal.jsonl"));
        login_installed = login_presenter().install(&login);
    }
    void TearDown() override
    {
        login_presenter().install(login_installed);
        control.reset();
        parent.reset();
        // The downloads the ended window aborted are deleted later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        standin.stop();
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    void routes(const std::string& json) { write_file(top + "/routes.json", json); }

    // The control in its window, connected to the demo definition as user u1.
    WebToolBar& connect()
    {
        control = ComPtr<PortalCtrl>(new PortalCtrl);
        control->InitNew();
        EXPECT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 240, 300), S_OK);
        put(control.get(), "src", VARIANT::Bstr(standin.url("/kvnp$30000/toolbar.kvdc")));
        put(control.get(), "username", VARIANT::Bstr("u1"));
        (void)call(control.get(), "Connect");
        WebMultiToolbar* list = control->GetToolbarList();
        EXPECT_NE(list, nullptr);
        EXPECT_FALSE(list->GetToolbars().empty());
        return *list->GetToolbars().back();
    }

    // What the portal tab does: the control on its site with the program's manager, the
    // properties, the callback's class id, mode 0 and Connect.
    WebToolBar& connect_as_portal_tab()
    {
        control = ComPtr<PortalCtrl>(new PortalCtrl);
        EXPECT_EQ(control->SetClientSite(ComPtr<IControlSite>(new Site(parent.get())).get()), S_OK);
        control->InitNew();
        EXPECT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 240, 300), S_OK);
        ComPtr<IDispatch> manager(new RecordingManager(announced));
        (void)call(control.get(), "SetExternalMgr", {VARIANT::Dispatch(manager.get())});
        put(control.get(), "src", VARIANT::Bstr(standin.url("/kvnp$30000/toolbar.kvdc")));
        put(control.get(), "target", VARIANT::Bstr("Desktop"));
        put(control.get(), "username", VARIANT::Bstr("u1"));
        put(control.get(), "requestSenderCLSID",
            VARIANT::Bstr("A85CAE89-910D-11d3-9930-00805FC1C6BC"));
        (void)call(control.get(), "SetActiveMode", {VARIANT::I2(0)});
        (void)call(control.get(), "Connect");
        WebMultiToolbar* list = control->GetToolbarList();
        EXPECT_NE(list, nullptr);
        EXPECT_FALSE(list->GetToolbars().empty());
        return *list->GetToolbars().back();
    }

    // A left click on the text of the item `text` of the toolbar's tree, the window on screen.
    void click_item(const WebToolBar& toolbar, const QString& text)
    {
        CTbTreeCtrl* tree = tree_of(toolbar);
        ASSERT_NE(tree, nullptr);
        const QList<QTreeWidgetItem*> found =
            tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
        tree->scrollToItem(found[0]);
        const QRect rect = tree->ExecuteRect(found[0]);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 24, rect.center().y()));
    }

    static CTbTreeCtrl* tree_of(const WebToolBar& toolbar)
    {
        return dynamic_cast<CTbTreeCtrl*>(toolbar.GetTreeView());
    }

    std::string definition() const { return standin.url("/kvnp$30000/toolbar.kvdc?USERNAME=u1"); }

    PortalStandin standin;
    ScriptedLogin login;
    LoginPresenter* login_installed = nullptr;
    std::unique_ptr<QWidget> parent;
    NavigateLog navigations;
    std::vector<std::string> announced;
    ComPtr<PortalCtrl> control;
};

TEST_F(ControlPortalTest, TheDemoDefinitionIsDownloadedAndItsFoldersFillARealTree)
{
    WebToolBar& toolbar = connect();
    EXPECT_EQ(toolbar.GetDefinitionUrl(), definition());
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    CTbTreeCtrl* tree = tree_of(toolbar);
    ASSERT_NE(tree, nullptr);
    const std::vector<std::string> texts = item_texts(*tree);
    SCOPED_TRACE(::testing::PrintToString(texts));
    for (const char* text :
         {"Sales", "Reports", "Sales/Orders", "Sales/New Order", "Sales/Open Orders"}) {
        EXPECT_TRUE(contains(texts, text)) << text;
    }
    EXPECT_TRUE(control->errors.empty());

    // The definition and its relation file, each journalled as its answer ended.
    ASSERT_TRUE(wait_for([&] {
        return control->GetDownloadList()->RunningCount() == 0 && standin.journal().size() >= 2;
    }));
    std::vector<std::string> requests;
    for (const PortalJournalEntry& entry : standin.journal())
        requests.push_back(entry.method + " " + entry.target + " " + std::to_string(entry.status));
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "GET /kvnp$30000/toolbar.kvdc?USERNAME=u1 200",
                            "GET /kvnp$30000/toolbar.rel?USERNAME=u1 200",
                        }));
}

TEST_F(ControlPortalTest, AClickOnAnActionOfThePortalTabsToolbarOpensItThroughTheProgram)
{
    CallbackClass callbacks(CLSID_SiteWalkNavigate, navigations);
    WebToolBar& toolbar = connect_as_portal_tab();
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    ASSERT_NE(tree_of(toolbar), nullptr);
    EXPECT_FALSE(toolbar.LoadFailed());
    EXPECT_EQ(navigations.objects, 1);
    EXPECT_TRUE(navigations.urls.empty()) << "the definition opens nothing by itself";
    ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
    const std::size_t requests = standin.journal().size();

    click_item(toolbar, "New Order");
    const std::string server = standin.address();
    EXPECT_EQ(navigations.urls, std::vector<std::string>{"http://" + server + "/kvnp$30000/" +
                                                         server + "/Action/102?USERNAME=u1"});
    EXPECT_EQ(navigations.targets, std::vector<std::string>{"Desktop"});
    // The program opens it in its own view: the control requests nothing for it.
    wait_for([] { return false; }, 100);
    EXPECT_EQ(standin.journal().size(), requests);
    EXPECT_TRUE(control->errors.empty());
}

TEST_F(ControlPortalTest, AfterALoginThePasswordIsInNoUrlAnnouncementOrLogLine)
{
    routes(R"({"routes": {
        "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "pw"},
        "/kvnp$30000/toolbar.rel": {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
    std::vector<std::string> logged;
    SetDebugTextSink([&](std::string_view text) { logged.emplace_back(text); });
    CallbackClass callbacks(CLSID_SiteWalkNavigate, navigations);
    login.answers = {{"u1", "pw", true}};
    WebToolBar& toolbar = connect_as_portal_tab();
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    ASSERT_TRUE(wait_for([&] {
        return control->GetDownloadList()->RunningCount() == 0 && standin.journal().size() >= 3;
    }));
    click_item(toolbar, "New Order");
    SetDebugTextSink(nullptr);

    ASSERT_EQ(navigations.urls.size(), 1u);
    ASSERT_FALSE(announced.empty());
    const auto journal = standin.journal();
    std::vector<std::string> passed = navigations.urls;
    passed.insert(passed.end(), announced.begin(), announced.end());
    passed.insert(passed.end(), logged.begin(), logged.end());
    for (const PortalJournalEntry& entry : journal)
        passed.push_back(entry.target);
    for (const std::string& text : passed) {
        // The password, and the login as the header carries it.
        EXPECT_EQ(text.find("pw"), std::string::npos) << text;
        EXPECT_EQ(text.find("dTE6cHc"), std::string::npos) << text;
    }
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [](const PortalJournalEntry& e) {
        return e.header("Authorization") == "Basic dTE6cHc=";
    })) << "the login went as a header";
}

TEST_F(ControlPortalTest, ALoginTheServerAsksForIsAnsweredInTheDialogAndTheRetryFillsTheToolbar)
{
    routes(R"({"routes": {
        "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "pw"},
        "/kvnp$30000/toolbar.rel": {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
    const struct
    {
        const char* name;
        std::vector<ScriptedLogin::Answer> answers;
        bool filled;
    } cases[] = {
        {"u1/pw", {{"u1", "pw", true}}, true},
        {"cancel", {{"u1", "pw", false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(top + "/journal.jsonl");
        login.answers = c.answers;
        login.hosts.clear();
        WebToolBar& toolbar = connect();
        ASSERT_TRUE(wait_for([&] { return !login.hosts.empty(); }));
        EXPECT_EQ(login.hosts[0], standin.address());
        if (c.filled) {
            ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
            ASSERT_NE(tree_of(toolbar), nullptr);
            EXPECT_TRUE(contains(item_texts(*tree_of(toolbar)), "Sales"));
            EXPECT_EQ(toolbar.GetDefinitionUrl(), definition());
            // The stand-in journals an answer once it is out: the refusal, the retry and the
            // relation file.
            ASSERT_TRUE(wait_for([&] {
                return control->GetDownloadList()->RunningCount() == 0 &&
                       standin.journal().size() >= 3;
            }));
            const auto journal = standin.journal();
            EXPECT_EQ(journal[0].status, 401);
            EXPECT_EQ(journal[0].header("Authorization"), "");
            // The retry is the definition's request again, now with the login.
            const auto retry = std::find_if(journal.begin(), journal.end(), [](const auto& e) {
                return e.status == 200 && e.path == "/kvnp$30000/toolbar.kvdc";
            });
            ASSERT_NE(retry, journal.end());
            EXPECT_EQ(retry->target, "/kvnp$30000/toolbar.kvdc?USERNAME=u1");
            EXPECT_EQ(retry->header("Authorization"), "Basic dTE6cHc=");
        } else {
            ASSERT_TRUE(wait_for(
                [&] { return toolbar.GetNoticeText() == DownloadList::LoginCancelledText; }));
            EXPECT_TRUE(toolbar.IsLoading());
            ASSERT_TRUE(wait_for([&] { return !standin.journal().empty(); }));
            wait_for([] { return false; }, 100); // room for a request that must not come
            EXPECT_EQ(standin.journal().size(), 1u);
        }
        EXPECT_EQ(login.hosts.size(), 1u);
        ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
        control.reset();
    }
}

TEST_F(ControlPortalTest, AMissingDefinitionSaysThatItsLoadFailed)
{
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"file": "missing.kvdc"}}})");
    WebToolBar& toolbar = connect();
    ASSERT_TRUE(wait_for([&] { return toolbar.LoadFailed(); }));
    EXPECT_EQ(toolbar.GetNoticeText(), WebToolBar::LoadFailedText);
}

TEST_F(ControlPortalTest, AWindowEndedDuringADelayedBodyHearsNothingMoreOfIt)
{
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"write_size": 20, "delay_ms": 150}}})");
    WebToolBar& toolbar = connect();
    (void)toolbar;
    DownloadList* downloads = control->GetDownloadList();
    ASSERT_NE(downloads, nullptr);
    ASSERT_EQ(downloads->RunningCount(), 1u);
    // Let the first writes of the body arrive.
    wait_for([] { return false; }, 250);
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
    EXPECT_EQ(control->GetDownloadList(), nullptr) << "the downloads were aborted with the window";
    EXPECT_EQ(control->GetToolbarList(), nullptr);
    // The definition's entry is journalled once the stand-in saw the client go.
    const auto definition_entry = [&]() -> std::optional<PortalJournalEntry> {
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.path == "/kvnp$30000/toolbar.kvdc")
                return entry;
        return std::nullopt;
    };
    ASSERT_TRUE(wait_for([&] { return definition_entry().has_value(); }));
    EXPECT_FALSE(definition_entry()->complete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::size_t requests = standin.journal().size();
    std::string url = standin.url("/kvnp$30000/toolbar.kvdc");
    EXPECT_EQ(control->StartDownload(url, nullptr), E_FAIL)
        << "nothing starts for an ended control";
    wait_for([] { return false; }, 300);
    EXPECT_EQ(standin.journal().size(), requests);
    EXPECT_TRUE(control->errors.empty());
}

TEST_F(ControlPortalTest, ActionBlocksFromTheServerRunThroughTheControl)
{
    routes(R"({"routes": {
        "/kvnp$30000/srv/ExternalAction[Tevo]/99": {"block": {"kind": "redirect",
            "items": ["http://%PORTAL%/kvnp$30000/x", "\u0001"]}},
        "/kvnp$30000/srv/IntegrateAction/102": {"block": {"kind": "notify",
            "items": ["ORD", "2", "Q", "x", "3"]}}}})");
    WebToolBar& toolbar = connect();
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    WebMultiToolbar& list = *control->GetToolbarList();
    const std::size_t before = standin.journal().size();

    // The redirect block sends the control to its URL as the toolbar's user.
    EXPECT_EQ(list.RequestRedirect(standin.url("/kvnp$30000/srv/ExternalAction[Tevo]/99"),
                                   "ExternalAction"),
              0);
    const auto asked = [&](const std::string& path) {
        const std::vector<PortalJournalEntry> entries = standin.journal();
        return std::any_of(entries.begin() + std::ptrdiff_t(std::min(before, entries.size())),
                           entries.end(), [&](const PortalJournalEntry& entry) {
                               return entry.method == "GET" && entry.target == path;
                           });
    };
    EXPECT_TRUE(wait_for([&] { return asked("/kvnp$30000/x?USERNAME=u1"); }));

    // A block the control cannot run shows its box and asks for nothing.
    EXPECT_EQ(
        list.RequestRedirect(standin.url("/kvnp$30000/srv/IntegrateAction/102"), "ExternalAction"),
        0);
    EXPECT_TRUE(wait_for([&] { return !control->errors.empty(); }));
    EXPECT_EQ(control->errors, std::vector<std::int16_t>{-1050});
}

} // namespace
