// The control made in-process and connected to the portal stand-in as the portal tab connects
// it: the definition comes over the control's own downloads, its toolbar's tree is built in a
// real atom tree, a click in that tree reaches the program's navigation callback, a server that
// asks for a login is answered through the login dialog (and the password goes nowhere but the
// header), and a control whose window ends while a body is on its way hears nothing more of it.
#include "ControlHostKit.h"

#include <sitewalker/core/PasswordScrambler.h>
#include <sitewalker/core/WebAtom.h>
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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QUrlQuery>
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

// Runs the Qt event loop until done() holds or ms have passed. The downloads, dialogs and repaints
// need that loop, so a plain sleep would leave them standing still. With a condition that is never
// true it becomes a fixed pause: wait_for([] { return false; }, 100) handles events for about 100
// ms and returns false.
bool wait_for(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    // processEvents does not run deferred deletions when it is called outside a running event
    // loop. Objects given to deleteLater therefore stay until a test or TearDown sends those
    // events itself.
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so that a condition met by the last round of events still
    // counts although the time is up. done() can therefore run again after it has been true and
    // must not have side effects.
    return done();
}

// The real control; only its error box is kept from the screen.
class PortalCtrl final : public CSitewalkerCtrl
{
public:
    // The codes of the error boxes in the order they were raised. Most tests want this empty at
    // the end, and the one on action blocks wants exactly {-1050}.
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
    // Used by position: the first dialog takes the first answer, the second dialog the second. The
    // position comes from hosts, so a test that clears hosts also starts the answers from the
    // beginning.
    std::vector<Answer> answers;
    std::vector<std::string> hosts;

    int present(CLoginDialog& dialog) override
    {
        hosts.push_back(dialog.HostLabel()->text().toStdString());
        // hosts already holds this dialog, so its size is the dialog's number. With one answer,
        // the second dialog gives 2 > 1 and is cancelled, which keeps a dialog no test planned
        // from reading past the list.
        if (hosts.size() > answers.size())
            return QDialog::Rejected;
        const Answer& answer = answers[hosts.size() - 1];
        // The fields are filled even when the answer is a cancel. The tests can then see that a
        // login typed into a cancelled dialog is not used.
        dialog.UserNameEdit()->setText(QString::fromStdString(answer.name));
        dialog.PasswordEdit()->setText(QString::fromStdString(answer.password));
        return answer.accept ? QDialog::Accepted : QDialog::Rejected;
    }
};

// The program's toolbar manager: keeps the arguments of each announcement, joined by "|".
class RecordingManager final : public DispatchObject<IDispatch>
{
public:
    // The one name the manager knows gets id 1, which is the id that Call tests for. The log is
    // held by reference and must live longer than the control that announces to it.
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
        // A string goes in as it is and any other type as "#", each with a "|" behind it. The
        // arguments ("A", 3) become "A|#|", so a test can search the strings without caring about
        // the other values.
        for (const VARIANT& arg : args)
            text += (arg.vt() == VT_BSTR ? arg.bstrVal() : std::string("#")) + "|";
        announced.push_back(text);
        return S_OK;
    }

private:
    std::vector<std::string>& announced;
};

// The texts of a tree's items in order, a folder's children behind it as "folder/child".
void add_item_texts(const QTreeWidgetItem& item, const std::string& path,
                    std::vector<std::string>& texts)
{
    // path comes with its closing slash. For the folder "Sales" the text is "Sales" and its
    // children get the path "Sales/", so "Orders" below it becomes "Sales/Orders" and "New Order"
    // below that "Sales/Orders/New Order". A parent always stands ahead of its children.
    const std::string text = path + item.text(0).toStdString();
    texts.push_back(text);
    for (int i = 0; i < item.childCount(); ++i)
        add_item_texts(*item.child(i), text + "/", texts);
}

std::vector<std::string> item_texts(const QTreeWidget& tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        add_item_texts(*tree.topLevelItem(i), "", texts);
    return texts;
}

// The journal's requests that are not for atom images.
std::size_t requests_but_images(const std::vector<PortalJournalEntry>& journal)
{
    // A click first opens the folders above its item, and images may be asked for then, so a count
    // compared before and after a click has to leave them out. The path is tested, not the target,
    // because a target ends in its query and not in ".bmp".
    return static_cast<std::size_t>(
        std::count_if(journal.begin(), journal.end(), [](const PortalJournalEntry& entry) {
            return !entry.path.ends_with(".bmp");
        }));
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
        // The routes file is written before start() is given its path. "{}" means that each file
        // is served plainly.
        routes("{}");
        ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES, top + "/routes.json",
                                  top + "/journal.jsonl"));
        // What install() returns is kept so that TearDown can give it back. The scripted presenter
        // is a member of the fixture and must not stay installed once the fixture is gone.
        login_installed = login_presenter().install(&login);
    }
    // Undoes SetUp in reverse. The control goes before the parent widget that holds its window,
    // the deferred deletions run while the application and COM are still up, and CoUninitialize
    // comes after the last reference to the control is released.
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

    // The control in its window, connected to the demo definition as user u1 (or to `src` as
    // `user`).
    WebToolBar& connect(const std::string& src = {}, const std::string& user = "u1")
    {
        // The window is made before the properties are put, and Connect comes last because it
        // starts the download from them. The toolbar returned belongs to the control's list, so
        // the reference must not be used after DestroyControlWindow. A test that connects
        // repeatedly ends the window and releases the control before the next call.
        control = ComPtr<PortalCtrl>(new PortalCtrl);
        control->InitNew();
        EXPECT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 240, 300), S_OK);
        put(control.get(), "src",
            VARIANT::Bstr(src.empty() ? standin.url("/kvnp$30000/toolbar.kvdc") : src));
        put(control.get(), "username", VARIANT::Bstr(user));
        (void)call(control.get(), "Connect");
        WebMultiToolbar* list = control->GetToolbarList();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a reference.
        EXPECT_NE(list, nullptr);
        EXPECT_FALSE(list->GetToolbars().empty());
        return *list->GetToolbars().back();
    }

    // What the portal tab does: the control on its site with the program's manager, the
    // properties, the callback's class id, mode 0 and Connect.
    WebToolBar& connect_as_portal_tab()
    {
        // Differs from connect() in that the control has a site, a manager to announce to, a
        // target frame and a callback class. The manager is handed over before Connect so that the
        // announcements of the first toolbar are recorded. A test that expects a navigation
        // registers its CallbackClass before it calls this.
        control = ComPtr<PortalCtrl>(new PortalCtrl);
        EXPECT_EQ(control->SetClientSite(ComPtr<IControlSite>(new Site(parent.get())).get()), S_OK);
        control->InitNew();
        EXPECT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 240, 300), S_OK);
        ComPtr<IDispatch> manager(new RecordingManager(announced));
        (void)call(control.get(), "SetExternalMgr", {VARIANT::Dispatch(manager.get())});
        put(control.get(), "src", VARIANT::Bstr(standin.url("/kvnp$30000/toolbar.kvdc")));
        // This value comes back as the target frame of each navigation, where the click test looks
        // for it.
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
        // An ASSERT in here leaves this helper but not the test that called it. The callers
        // therefore check what the click should have led to.
        CTbTreeCtrl* tree = tree_of(toolbar);
        ASSERT_NE(tree, nullptr);
        const QList<QTreeWidgetItem*> found =
            tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // The search covers the whole tree, so the text must be unique in it, or the click could
        // land on another item.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The rows are laid out and take mouse events reliably once the window is exposed, so the
        // click waits for that.
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
        // Opens the closed folders above the item and brings its row into the small 240 by 300
        // window. Without this the row could have no rectangle or lie outside the viewport.
        tree->scrollToItem(found[0]);
        const QRect rect = tree->ExecuteRect(found[0]);
        ASSERT_FALSE(rect.isEmpty());
        // The position is in the coordinates of the viewport, which is the widget that receives
        // the click. It is 24 pixels in from the left edge at half height: a rectangle from x 40
        // and y 60 to 79 is clicked at (64, 69).
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 24, rect.center().y()));
    }

    // Null when the toolbar has no view or one of another class, as can be the case while it is
    // loading or after it failed. Callers wait for the load before they use the result.
    static CTbTreeCtrl* tree_of(const WebToolBar& toolbar)
    {
        return dynamic_cast<CTbTreeCtrl*>(toolbar.GetTreeView());
    }

    // The address that the demo definition has after connect() with its defaults: the src with the
    // user name added as a query. The toolbar reports it and the server receives it in this form.
    std::string definition() const { return standin.url("/kvnp$30000/toolbar.kvdc?USERNAME=u1"); }

    PortalStandin standin;
    ScriptedLogin login;
    LoginPresenter* login_installed = nullptr;
    std::unique_ptr<QWidget> parent;
    // Filled by the RecordingNavigate objects through a reference. Like announced, it is declared
    // ahead of control and so outlives it.
    NavigateLog navigations;
    std::vector<std::string> announced;
    ComPtr<PortalCtrl> control;
};

TEST_F(ControlPortalTest, TheDemoDefinitionIsDownloadedAndItsFoldersFillARealTree)
{
    WebToolBar& toolbar = connect();
    // The user name is already part of the address when Connect returns, before any answer has
    // come.
    EXPECT_EQ(toolbar.GetDefinitionUrl(), definition());
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    CTbTreeCtrl* tree = tree_of(toolbar);
    ASSERT_NE(tree, nullptr);
    // The folder "Orders" holds the two atoms that its child count gives it.
    EXPECT_EQ(item_texts(*tree),
              (std::vector<std::string>{"Sales", "Sales/Orders", "Sales/Orders/New Order",
                                        "Sales/Orders/Open Orders", "Sales/Customers",
                                        "Sales/Check Orders", "Sales/Order Entry",
                                        "Sales/Portal Admin", "Sales/Favourites",
                                        "Sales/Portal Channels", "Sales/Book Orders",
                                        "Sales/Browse Orders", "Reports",
                                        "Reports/Revenue",
                                        "Reports/Sales Cube", "Reports/Open Items"}));
    EXPECT_EQ(control->GetToolbarList()->GetToolbars().size(), 1u);
    EXPECT_TRUE(control->errors.empty());

    // The definition and its relation file, each journalled as its answer ended.
    ASSERT_TRUE(wait_for([&] {
        return control->GetDownloadList()->RunningCount() == 0 && standin.journal().size() >= 2;
    }));
    std::vector<std::string> requests;
    for (const PortalJournalEntry& entry : standin.journal())
        requests.push_back(entry.method + " " + entry.target + " " + std::to_string(entry.status));
    // The order in which the two entries are written is not fixed, so they are sorted before the
    // comparison. "toolbar.kvdc" then stands ahead of "toolbar.rel". The exact list also shows
    // that no image was asked for.
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "GET /kvnp$30000/toolbar.kvdc?USERNAME=u1 200",
                            "GET /kvnp$30000/toolbar.rel?USERNAME=u1 200",
                        }));
}

TEST_F(ControlPortalTest, AClickOnAnActionOfThePortalTabsToolbarOpensItThroughTheProgram)
{
    // Registered before the control connects, because the control has made its one callback object
    // by the time the toolbar has loaded. It stays registered until the end of the test, past the
    // click.
    CallbackClass callbacks(CLSID_SiteWalkNavigate, navigations);
    WebToolBar& toolbar = connect_as_portal_tab();
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    ASSERT_NE(tree_of(toolbar), nullptr);
    EXPECT_FALSE(toolbar.LoadFailed());
    EXPECT_EQ(navigations.objects, 1);
    EXPECT_TRUE(navigations.urls.empty()) << "the definition opens nothing by itself";
    // The definition and its relation file, journalled once their answers were out.
    ASSERT_TRUE(wait_for([&] {
        return control->GetDownloadList()->RunningCount() == 0 &&
               requests_but_images(standin.journal()) >= 2;
    }));
    // The count to compare with after the click. It is taken once both files are journalled, or a
    // late entry of the load would look like a request that the click caused.
    const std::size_t requests = requests_but_images(standin.journal());

    click_item(toolbar, "New Order");
    const std::string server = standin.address();
    EXPECT_EQ(navigations.urls, std::vector<std::string>{"http://" + server + "/kvnp$30000/" +
                                                         server + "/Action/102?USERNAME=u1"});
    EXPECT_EQ(navigations.targets, std::vector<std::string>{"Desktop"});
    // The program opens it in its own view: the control requests nothing for it.
    wait_for([] { return false; }, 100);
    // The pause before this gives an unwanted request time to reach the journal. Without it the
    // counts could agree merely because the request was still on its way.
    EXPECT_EQ(requests_but_images(standin.journal()), requests);
    EXPECT_TRUE(control->errors.empty());

    // What the program's view then shows: the stand-in's page of that atom.
    QNetworkAccessManager network;
    // Fetched with a manager of the test's own, so that the request is not one of the control's
    // downloads. The reply is a child of that manager and goes with it at the latest when the test
    // ends.
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QString::fromStdString(navigations.urls.at(0)))));
    ASSERT_TRUE(wait_for([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(
        reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
    const QByteArray page = reply->readAll();
    EXPECT_TRUE(page.contains("<h1>New Order</h1>")) << page.toStdString();
    EXPECT_TRUE(page.contains("USERNAME=u1")) << page.toStdString();
    reply->deleteLater();
}

TEST_F(ControlPortalTest, AfterALoginThePasswordIsInNoUrlAnnouncementOrLogLine)
{
    routes(R"({"routes": {
        "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "pw"},
        "/kvnp$30000/toolbar.rel": {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
    std::vector<std::string> logged;
    // Set before the control is made, so that the lines logged during the refusal, the dialog and
    // the retry are caught as well as those of the click.
    SetDebugTextSink([&](std::string_view text) { logged.emplace_back(text); });
    CallbackClass callbacks(CLSID_SiteWalkNavigate, navigations);
    login.answers = {{"u1", "pw", true}};
    WebToolBar& toolbar = connect_as_portal_tab();
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    ASSERT_TRUE(wait_for([&] {
        // Three entries: the refused definition, its retry with the login, and the relation file.
        return control->GetDownloadList()->RunningCount() == 0 && standin.journal().size() >= 3;
    }));
    click_item(toolbar, "New Order");
    SetDebugTextSink(nullptr);

    ASSERT_EQ(navigations.urls.size(), 1u);
    // With nothing announced the search below would pass without having looked at any
    // announcement.
    ASSERT_FALSE(announced.empty());
    const auto journal = standin.journal();
    // Gathers the places where a login could leak: the URLs handed to the program, the
    // announcements, the log lines and the targets of the requests. One loop then searches them
    // all.
    std::vector<std::string> passed = navigations.urls;
    passed.insert(passed.end(), announced.begin(), announced.end());
    passed.insert(passed.end(), logged.begin(), logged.end());
    for (const PortalJournalEntry& entry : journal)
        passed.push_back(entry.target);
    for (const std::string& text : passed) {
        // The password, and the login as the header carries it.
        EXPECT_EQ(text.find("pw"), std::string::npos) << text;
        // "u1:pw" in Base64 is dTE6cHc=. The text is searched for without the closing "=", so that
        // it is also found where the padding was dropped or percent-encoded.
        EXPECT_EQ(text.find("dTE6cHc"), std::string::npos) << text;
    }
    // The counterpart of the search above: the login did reach the server, so its absence
    // elsewhere is not just the result of a login that was never sent.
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
        // Both cases type the right login. They differ in how the dialog is closed, so the second
        // shows that a cancel counts even when the fields are correct.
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
        EXPECT_EQ(login.hosts[0], "http://" + standin.address());
        if (c.filled) {
            ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
            ASSERT_NE(tree_of(toolbar), nullptr);
            EXPECT_TRUE(contains(item_texts(*tree_of(toolbar)), "Sales"));
            // The address has the user name but no part of the login given in the dialog.
            EXPECT_EQ(toolbar.GetDefinitionUrl(), definition());
            // The stand-in journals an answer once it is out: the refusal, the retry and the
            // relation file.
            ASSERT_TRUE(wait_for([&] {
                return control->GetDownloadList()->RunningCount() == 0 &&
                       standin.journal().size() >= 3;
            }));
            const auto journal = standin.journal();
            // The first request goes out without a login, because nothing has asked for one yet.
            // The refusal is what brings up the dialog.
            EXPECT_EQ(journal[0].status, 401);
            EXPECT_EQ(journal[0].header("Authorization"), "");
            // The retry is the definition's request again, now with the login.
            const auto retry = std::find_if(journal.begin(), journal.end(), [](const auto& e) {
                // Found by its status and path and not by its position, since the retry and the
                // relation file can be journalled in either order.
                return e.status == 200 && e.path == "/kvnp$30000/toolbar.kvdc";
            });
            ASSERT_NE(retry, journal.end());
            EXPECT_EQ(retry->target, "/kvnp$30000/toolbar.kvdc?USERNAME=u1");
            EXPECT_EQ(retry->header("Authorization"), "Basic dTE6cHc=");
        } else {
            // The toolbar does not go on connecting: its notice says that the login was
            // cancelled and how to connect again.
            ASSERT_TRUE(wait_for([&] { return toolbar.LoadFailed(); }));
            EXPECT_EQ(toolbar.GetNoticeText(),
                      "Access request to the server was canceled by the user.\nIn order to "
                      "re-connect to the server, please refresh the toolbar.");
            ASSERT_TRUE(wait_for([&] { return !standin.journal().empty(); }));
            wait_for([] { return false; }, 100); // room for a request that must not come
            // One entry, the refusal. A cancelled login leads neither to a retry nor to a request
            // for the relation file.
            EXPECT_EQ(standin.journal().size(), 1u);
        }
        // One dialog in either case: an accepted login is not asked for again for the relation
        // file, and a cancelled one is not asked for a second time.
        EXPECT_EQ(login.hosts.size(), 1u);
        ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
        // The window is ended and the control released before the next case, because connect()
        // puts a new control into the same parent.
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
        control.reset();
    }
}

TEST_F(ControlPortalTest, AMissingDefinitionSaysThatItsLoadFailed)
{
    // The route points to a file that does not exist, so the definition cannot be served although
    // the server itself answers.
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"file": "missing.kvdc"}}})");
    WebToolBar& toolbar = connect();
    ASSERT_TRUE(wait_for([&] { return toolbar.LoadFailed(); }));
    EXPECT_EQ(toolbar.GetNoticeText(), WebToolBar::LoadFailedText);
    // The notice stands in the control's window, where the tree would be.
    auto* notice = dynamic_cast<QWidget*>(toolbar.GetNotice());
    ASSERT_NE(notice, nullptr);
    // These four checks place the notice: it is no window of its own, it sits directly in the
    // control's window, and it fills that window. geometry() is relative to the parent widget, so
    // being equal to the parent's rect() means that it covers it from corner to corner.
    EXPECT_FALSE(notice->isWindow());
    EXPECT_EQ(notice->window(), parent.get());
    EXPECT_EQ(notice->parentWidget(), control->GetControlWindow());
    EXPECT_EQ(notice->geometry(), control->GetControlWindow()->rect());
}

TEST_F(ControlPortalTest, AWindowEndedDuringADelayedBodyHearsNothingMoreOfIt)
{
    // The body goes out 20 bytes at a time with delays of 150 ms. After the pause of 250 ms below
    // one or two pieces can have arrived, so the window ends in the middle of the body.
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"write_size": 20, "delay_ms": 150}}})");
    WebToolBar& toolbar = connect();
    (void)toolbar;
    // Good only until the window is destroyed. After that GetDownloadList returns null and neither
    // this pointer nor the toolbar may be used.
    DownloadList* downloads = control->GetDownloadList();
    ASSERT_NE(downloads, nullptr);
    // Right after Connect the definition is the one download under way, so it is the one that the
    // end of the window has to abort.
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
    // The server could not send the whole body, which shows that the connection was really closed
    // and not just ignored by the control.
    EXPECT_FALSE(definition_entry()->complete);
    // Deletes the aborted downloads here, so that a late signal to an object already gone would
    // show up in the pause that follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::size_t requests = standin.journal().size();
    std::string url = standin.url("/kvnp$30000/toolbar.kvdc");
    EXPECT_EQ(control->StartDownload(url, nullptr), E_FAIL)
        << "nothing starts for an ended control";
    // Twice the delay between two pieces, which is time enough for a further piece or a new
    // request to show itself.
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
    // Marks where the entries of the load end. The relation file may still be journalled after
    // this, so the checks below look for a certain target and do not count entries.
    const std::size_t before = standin.journal().size();

    // The redirect block sends the control to its URL as the toolbar's user.
    EXPECT_EQ(list.RequestRedirect(standin.url("/kvnp$30000/srv/ExternalAction[Tevo]/99"),
                                   "ExternalAction"),
              0);
    const auto asked = [&](const std::string& path) {
        const std::vector<PortalJournalEntry> entries = standin.journal();
        // The journal is read anew on each call. The smaller of the two numbers keeps the start
        // within the entries that were read, since an iterator past the end would be undefined
        // behaviour.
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
    // Compared as a whole list, so a second box for the same block would fail the test too.
    EXPECT_EQ(control->errors, std::vector<std::int16_t>{-1050});
}

} // namespace

namespace {

// The login and the user name as the portal server reads them from the requests of the
// definition.
struct ServerSide
{
    std::string authorization;
    // A list of pairs and not a map, so that a parameter sent twice or one slipped in by the user
    // name is visible to the comparison.
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
};

// Takes the first request for the path that was answered with 200, and so passes over one refused
// with 401. Gives nothing when there is none.
std::optional<ServerSide> definition_request(const std::vector<PortalJournalEntry>& journal,
                                             const std::string& path)
{
    for (const PortalJournalEntry& entry : journal) {
        if (entry.path != path || entry.status != 200)
            continue;
        ServerSide side{entry.header("Authorization"), {}};
        const std::size_t mark = entry.target.find('?');
        // The query is what follows the first "?", or empty without one. It is split at "&" and
        // "=" while still encoded and decoded afterwards, so an encoded "&" inside a value stays
        // part of that value.
        const QUrlQuery query(
            QString::fromStdString(mark == std::string::npos ? "" : entry.target.substr(mark + 1)));
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            side.query.emplace_back(key.toStdString(), value.toStdString());
        return side;
    }
    return std::nullopt;
}

// The header value of HTTP Basic authentication: the name, a colon and the password in Base64.
// basic("u1", "pw") gives "Basic dTE6cHc=".
std::string basic(const std::string& name, const std::string& password)
{
    return "Basic " + QByteArray::fromStdString(name + ":" + password).toBase64().toStdString();
}

// Encodes everything but letters, digits and "-._~", so "p@ss" becomes "p%40ss". A scrambled
// password may hold characters that would otherwise end the login part of a URL early.
std::string percent_encoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

} // namespace

TEST_F(ControlPortalTest, ALoginInTheDefinitionUrlGoesAsAHeaderWithoutADialog)
{
    routes(R"({"routes": {
        "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "p@ss"},
        "/kvnp$30000/toolbar.rel": {"challenge": "Portal", "user": "u1", "password": "p@ss"}}})");
    const std::string address = standin.address();
    const struct
    {
        const char* name;
        // Both forms stand for the login u1 and p@ss. In the first the "@" of the password is
        // written %40, as a bare one would divide the login from the host. In the second the
        // password is scrambled, which DECODE_PWD=YES tells the control.
        std::string src;
    } cases[] = {
        {"plain", "http://u1:p%40ss@" + address + "/kvnp$30000/toolbar.kvdc"},
        {"scrambled", "http://u1:" + percent_encoded(ScramblePassword("p@ss")) + "@" + address +
                          "/kvnp$30000/toolbar.kvdc?DECODE_PWD=YES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(top + "/journal.jsonl");
        login.hosts.clear();
        WebToolBar& toolbar = connect(c.src);
        ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
        EXPECT_FALSE(toolbar.LoadFailed());
        EXPECT_TRUE(contains(item_texts(*tree_of(toolbar)), "Sales"));
        EXPECT_EQ(toolbar.GetLoginName(), "u1");
        EXPECT_EQ(toolbar.GetLoginPassword(), "p@ss");
        ASSERT_TRUE(wait_for([&] {
            // Two entries and not three as after a dialog: the login goes with the first request,
            // so there is no refusal to journal.
            return control->GetDownloadList()->RunningCount() == 0 && standin.journal().size() >= 2;
        }));
        EXPECT_TRUE(login.hosts.empty()) << "no dialog for a login the URL gave";
        const auto journal = standin.journal();
        const auto side = definition_request(journal, "/kvnp$30000/toolbar.kvdc");
        ASSERT_TRUE(side.has_value());
        EXPECT_EQ(side->authorization, basic("u1", "p@ss"));
        for (const PortalJournalEntry& entry : journal) {
            // A 401 would mean that the control first asked without the login it had been given.
            EXPECT_NE(entry.status, 401) << entry.target;
            EXPECT_EQ(entry.target.find("u1:"), std::string::npos) << entry.target;
            // The password is looked for by its tail together with the "@" ahead of the host.
            // "ss@" is found whether the "@" inside the password was left encoded or not, as in
            // u1:p%40ss@host.
            EXPECT_EQ(entry.target.find("ss@"), std::string::npos) << entry.target;
        }
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
        control.reset();
    }
}

TEST_F(ControlPortalTest, AWrongLoginInTheUrlAsksOnceAndACancelFailsTheToolbar)
{
    routes(R"({"routes": {
        "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
    // Takes the dialog that follows the refusal of the login in the URL. The name and password
    // typed in would be right, but the cancel must win.
    login.answers = {{"u1", "pw", false}};
    WebToolBar& toolbar =
        connect("http://u1:wrong@" + standin.address() + "/kvnp$30000/toolbar.kvdc");
    ASSERT_TRUE(wait_for([&] { return toolbar.LoadFailed(); }));
    EXPECT_EQ(login.hosts.size(), 1u);
    EXPECT_EQ(toolbar.GetNoticeText(), DownloadList::LoginCancelledText);
    auto* notice = dynamic_cast<QWidget*>(toolbar.GetNotice());
    ASSERT_NE(notice, nullptr);
    // isHidden and not isVisible: the parent window is not shown in this test, so isVisible would
    // be false for any widget in it.
    EXPECT_FALSE(notice->isHidden());
    ASSERT_TRUE(wait_for([&] { return !standin.journal().empty(); }));
    // The login from the URL was tried first, and the dialog came after the server had refused it.
    EXPECT_EQ(standin.journal()[0].header("Authorization"), basic("u1", "wrong"));
}

TEST_F(ControlPortalTest, TheServerReadsTheUserNameAsOneValue)
{
    // Names that break a query put together without encoding. "&DECODE_PWD=YES" would become a
    // parameter of its own, "#d" would be cut off as a fragment, and "%41" would be read as "A".
    // QUrlQuery leaves "+" as it is, so a space sent as "+" would not compare equal either.
    for (const std::string user : {"Anna Berg&Co", "u1&DECODE_PWD=YES", "a+b=c%41#d"}) {
        SCOPED_TRACE(user);
        std::filesystem::remove(top + "/journal.jsonl");
        WebToolBar& toolbar = connect({}, user);
        ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
        EXPECT_FALSE(toolbar.LoadFailed());
        ASSERT_TRUE(wait_for([&] { return !standin.journal().empty(); }));
        const auto side = definition_request(standin.journal(), "/kvnp$30000/toolbar.kvdc");
        ASSERT_TRUE(side.has_value());
        // One pair and no more, with the value exactly as it was put into the property.
        EXPECT_EQ(side->query,
                  (std::vector<std::pair<std::string, std::string>>{{"USERNAME", user}}));
        ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
        control.reset();
    }
}

TEST_F(ControlPortalTest, ADefinitionUrlWithAFragmentStillBuildsItsToolbar)
{
    WebToolBar& toolbar = connect(standin.url("/kvnp$30000/toolbar.kvdc#top"));
    // The user name goes in ahead of the "#". Added at the end it would belong to the fragment,
    // which a client does not send, and the server would see no user.
    EXPECT_EQ(toolbar.GetDefinitionUrl(), standin.url("/kvnp$30000/toolbar.kvdc?USERNAME=u1#top"));
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    EXPECT_FALSE(toolbar.LoadFailed());
    EXPECT_TRUE(contains(item_texts(*tree_of(toolbar)), "Sales/Customers"));
    ASSERT_TRUE(wait_for([&] { return standin.journal().size() >= 2; }));
    const auto side = definition_request(standin.journal(), "/kvnp$30000/toolbar.kvdc");
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->query, (std::vector<std::pair<std::string, std::string>>{{"USERNAME", "u1"}}));
}

namespace {

// The colour that fills the demo's atom images (all but their frame and their mark).
struct DemoImage
{
    const char* file;
    // Used to recognise the image in a picture of the tree. The five colours differ, so finding
    // one of them tells which image was drawn.
    QRgb fill;
};
// The order counts: five_atoms numbers the atoms 1 to 5 by it, and the test takes the first four
// as the quick images and the last, revenue.bmp, as the slow one that is dropped.
constexpr DemoImage demo_images[] = {
    {"orders.bmp", qRgb(200, 120, 30)},     {"new_order.bmp", qRgb(40, 150, 60)},
    {"open_orders.bmp", qRgb(40, 90, 190)}, {"customers.bmp", qRgb(150, 50, 150)},
    {"revenue.bmp", qRgb(190, 40, 40)},
};

// Five atoms with images ahead of any top folder, so that the toolbar's open top shows them.
std::string five_atoms()
{
    std::string text = "#Version=30000\r\n#Location=Portal\r\n#View=1\r\n#URL=%PORTAL%\r\n";
    int id = 1;
    for (const DemoImage& image : demo_images) {
        const std::string name =
            std::string(image.file).substr(0, std::string(image.file).find('.'));
        // One line for each atom, with tabs between its fields. The first becomes "1", "orders",
        // "%PORTAL%", "%PORTAL%/Action/1", "images/orders.bmp", "erp", "0" and an empty field at
        // the end.
        text += std::to_string(id) + "\t" + name + "\t%PORTAL%\t%PORTAL%/Action/" +
                std::to_string(id) + "\timages/" + image.file + "\terp\t0\t\r\n";
        ++id;
    }
    return text;
}

} // namespace

TEST_F(ControlPortalTest, EveryAtomsImageIsAskedForByItsNumberAndDrawnInTheTree)
{
    const std::string fixtures = top + "/fixtures";
    std::filesystem::create_directories(fixtures + "/kvnp$30000");
    std::filesystem::create_directories(fixtures + "/images");
    for (const DemoImage& image : demo_images)
        std::filesystem::copy_file(std::string(PORTAL_DEMO_FIXTURES) + "/images/" + image.file,
                                   fixtures + "/images/" + image.file);
    write_file(fixtures + "/kvnp$30000/five.kvdc", five_atoms());
    // The last image is slow: its atom goes before it arrives.
    std::string four = five_atoms();
    // Cuts the definition from its fifth line to the end, which leaves four atoms. This depends on
    // revenue.bmp being last in demo_images: if the text were not found, erase would throw
    // std::out_of_range.
    four.erase(four.find("5\trevenue"));
    write_file(fixtures + "/kvnp$30000/four.kvdc", four);
    // The slow image is held back for 1.5 s, which leaves time for the reload. The definition's
    // route names four.kvdc for the requests after the first, so the same address gives five atoms
    // and then four.
    routes(R"({"routes": {
        "/images/revenue.bmp": {"delay_ms": 1500},
        "/kvnp$30000/five.kvdc": {"then": {"/kvnp$30000/five.kvdc": "kvnp$30000/four.kvdc"}}}})");
    ASSERT_TRUE(
        standin.start(PORTAL_STANDIN, fixtures, top + "/routes.json", top + "/journal.jsonl"));

    WebToolBar& toolbar = connect(standin.url("/kvnp$30000/five.kvdc"));
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    CTbTreeCtrl* tree = tree_of(toolbar);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    // The atoms by their image, with the number each had when it asked.
    std::map<std::string, long> numbers;
    for (std::size_t i = 0; i < toolbar.GetChildCount(); ++i) {
        const WebAtom* atom = toolbar.GetChild(i);
        const std::string& url = atom->GetImageUrl();
        // The key is the part after the last slash, such as "orders.bmp". The numbers are noted
        // before the reload because the atom of revenue.bmp can no longer be asked for its own
        // afterwards.
        numbers[url.substr(url.rfind('/') + 1)] = atom->GetNumber();
    }
    const auto image_requests = [&] {
        std::vector<PortalJournalEntry> found;
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.path.starts_with("/images/"))
                found.push_back(entry);
        return found;
    };
    // The four quick images reach their atoms.
    ASSERT_TRUE(wait_for([&] {
        for (int i = 0; i < 4; ++i) {
            const WebAtom* atom = WebAtom::FromNumber(numbers[demo_images[i].file]);
            // FromNumber gives null for a number that no atom has, and an index below 0 means that
            // no image has been set yet. The fifth image is left out since it is still held back
            // by the server.
            if (!atom || atom->GetImageIndex() < 0)
                return false;
        }
        return true;
    }));

    // The slow image's atom goes: the definition now holds four.
    control->GetToolbarList()->ReloadToolbar(toolbar.GetDefinitionUrl());
    // Both conditions are needed: the count shows that the new definition has replaced the old
    // one, and IsLoading that the toolbar is done with it.
    ASSERT_TRUE(wait_for([&] { return toolbar.GetChildCount() == 4 && !toolbar.IsLoading(); }));
    // The fifth entry appears when the delayed answer has gone out, after its atom was dropped.
    // Its late arrival is what this test is about, so it is awaited before anything is checked.
    ASSERT_TRUE(wait_for([&] { return image_requests().size() == 5; }, 8000));
    ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
    wait_for([] { return false; }, 100);

    for (const PortalJournalEntry& entry : image_requests()) {
        SCOPED_TRACE(entry.target);
        const std::string file = entry.path.substr(std::string("/images/").size());
        // Checked before numbers[file] is read, because operator[] would add an unknown file with
        // the number 0.
        ASSERT_TRUE(numbers.count(file));
        EXPECT_EQ(entry.status, 200);
        EXPECT_TRUE(entry.complete);
        EXPECT_EQ(entry.target, "/images/" + file + "?WATOM_PTR=" + std::to_string(numbers[file]) +
                                    "&USERNAME=u1");
    }
    // Counted after the reload, so it also shows that the four remaining atoms did not ask for
    // their images again.
    EXPECT_EQ(image_requests().size(), 5u) << "one request for each atom";

    // Each image is drawn in its atom's row of the tree, the dropped one nowhere.
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    const QImage shown = tree->viewport()->grab().toImage();
    // Looks for the exact colour in the first 61 columns of the row, where the image stands.
    // valid() skips points outside the picture, as a row can reach beyond the visible part of the
    // tree.
    const auto row_has = [&](const QRect& row, QRgb colour) {
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= std::min(row.right(), row.left() + 60); ++x)
                if (shown.valid(x, y) && shown.pixel(x, y) == colour)
                    return true;
        return false;
    };
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        const QRect row = tree->visualItemRect(item);
        // Each of the four rows is searched for all five colours. Row 1 must show the second
        // colour and none of the others, and the fifth, that of the dropped atom, must be in no
        // row.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(row_has(row, demo_images[j].fill), i == j) << demo_images[j].file;
    }
    // The number of a dropped atom no longer leads to an object. That is how an image arriving
    // late can be told from one whose atom is still there.
    EXPECT_EQ(WebAtom::FromNumber(numbers["revenue.bmp"]), nullptr);
    EXPECT_TRUE(control->errors.empty());
}

TEST_F(ControlPortalTest, TheDemosServerActionAnswersAClickWithItsMessage)
{
    // Started again with the demo's own routes file in place of the empty one from SetUp, since
    // the answer of the server action comes from there.
    ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES,
                              std::string(PORTAL_DEMO_FIXTURES) + "/routes.json",
                              top + "/journal.jsonl"));
    PromptRecorder prompts;
    // Puts the recorder in place of the message box for this test, so nothing waits for a user. It
    // is declared after prompts and so is taken away before the recorder goes.
    ScopedService<PromptPresenter*> presenting{prompt_presenter(), &prompts};
    WebToolBar& toolbar = connect();
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    click_item(toolbar, "Check Orders");
    ASSERT_TRUE(wait_for([&] { return !prompts.texts.empty(); }));
    EXPECT_NE(prompts.texts[0].find("All open orders are booked."), std::string::npos)
        << prompts.texts[0];
    const std::string path = "/kvnp$30000/" + standin.address() + "/IntegrateAction/105";
    ASSERT_TRUE(wait_for([&] {
        const auto journal = standin.journal();
        return std::any_of(journal.begin(), journal.end(),
                           [&](const PortalJournalEntry& e) { return e.path == path; });
    }));
    for (const PortalJournalEntry& entry : standin.journal())
        if (entry.path == path) {
            EXPECT_EQ(entry.target, path + "?USERNAME=u1");
            EXPECT_EQ(entry.status, 200);
        }
    EXPECT_TRUE(control->errors.empty());
}

namespace {

// Shortens the downloads' time limit for a test and gives the usual one back.
class TimeLimit
{
public:
    // The limit is static and shared by all downloads, so one left shortened would carry over into
    // the tests that run later. Copying is ruled out because each copy would set the limit back
    // once more.
    explicit TimeLimit(int milliseconds) : before(DownloadList::TimeLimit())
    {
        DownloadList::SetTimeLimit(milliseconds);
    }
    ~TimeLimit() { DownloadList::SetTimeLimit(before); }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

private:
    int before;
};

} // namespace

TEST_F(ControlPortalTest, ADefinitionTooLargeTooSlowOrCutShortFailsTheToolbarAndAReloadWorks)
{
    // The demo's folder, with a definition of more than the limit: the demo's, with items
    // enough behind it.
    const std::string own = top + "/fixtures";
    std::filesystem::create_directories(own);
    std::filesystem::copy(PORTAL_DEMO_FIXTURES, own,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks);
    std::string large = read_file(own + "/kvnp$30000/toolbar.kvdc");
    const std::string item =
        "9\tFiller\t%PORTAL%\t%PORTAL%/Action/9\timages/orders.bmp\terp\t0\t\r\n";
    // Adds whole lines until the size passes the limit, so the file is over it by one line at
    // most. Its start is the valid demo definition, which leaves the size as the reason for the
    // failure.
    while (large.size() <= std::size_t(DownloadList::MaxDocumentBytes))
        large += item;
    write_file(own + "/large.kvdc", large);
    const struct
    {
        const char* name;
        // The answer given for the definition in each case. The hung one waits 20 s against a
        // limit of 1.5 s. The trickling one sends a byte every 300 ms, so data keeps coming and
        // only a limit on the whole download can stop it. The last one breaks off after 60 bytes.
        std::string route;
    } cases[] = {
        {"too large", R"({"file": "large.kvdc"})"},
        {"hung", R"({"delay_ms": 20000})"},
        {"trickling", R"({"write_size": 1, "delay_ms": 300})"},
        {"cut short", R"({"cut_after": 60})"},
    };
    ASSERT_TRUE(standin.start(PORTAL_STANDIN, own, top + "/routes.json", top + "/journal.jsonl"));
    // Set before the first connect, so that it holds for the definition's download, and kept until
    // the end of the test for the reloads as well.
    TimeLimit limit(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": )" + c.route + "}}");
        QElapsedTimer clock;
        clock.start();
        WebToolBar& toolbar = connect();
        ASSERT_TRUE(wait_for([&] { return toolbar.LoadFailed(); }, 5000));
        // Well under the 20 s of the hung answer, so the failure came from the control's limit and
        // not from the server finishing.
        EXPECT_LT(clock.elapsed(), 4000) << "within the time limit";
        EXPECT_EQ(toolbar.GetNoticeText(), WebToolBar::LoadFailedText);
        // The large, the trickled and the cut definition each begin with valid text. None of the
        // atoms in it may turn up in the toolbar.
        EXPECT_EQ(toolbar.GetChildCount(), 0u) << "no toolbar from a broken definition";
        EXPECT_FALSE(dynamic_cast<QWidget*>(toolbar.GetNotice())->isHidden());
        // The server answers again: a reload fills the toolbar.
        routes("{}");
        control->GetToolbarList()->ReloadToolbar(toolbar.GetDefinitionUrl());
        // Waiting for IsLoading alone could be met by the state the failure left behind.
        // LoadFailed must have been taken back too, which the reload does.
        ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading() && !toolbar.LoadFailed(); }));
        EXPECT_TRUE(contains(item_texts(*tree_of(toolbar)), "Sales/Customers"));
        ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
        control.reset();
        // The waits do not run deferred deletions, so those of the ended window are sent here and
        // do not pile up until TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ControlPortalTest, AnImageLargerThanItsLimitIsAbortedAndShowsNowhere)
{
    const std::string fixtures = top + "/fixtures";
    std::filesystem::create_directories(fixtures + "/kvnp$30000");
    std::filesystem::create_directories(fixtures + "/images");
    // A bitmap of 2 MiB and more: a header and its pixels.
    std::string big = read_file(std::string(PORTAL_DEMO_FIXTURES) + "/images/customers.bmp");
    // Twice the limit, so the download passes it well before its end. The real bitmap stays at the
    // front and the rest is filled up with one byte value.
    big.resize(std::size_t(DownloadList::MaxImageBytes) * 2, '\x7f');
    write_file(fixtures + "/images/big.bmp", big);
    write_file(fixtures + "/kvnp$30000/one.kvdc",
               "#Version=30000\r\n#Location=Portal\r\n#View=1\r\n#URL=%PORTAL%\r\n"
               "1\tHuge\t%PORTAL%\t%PORTAL%/Action/1\timages/big.bmp\terp\t0\t\r\n");
    ASSERT_TRUE(
        standin.start(PORTAL_STANDIN, fixtures, top + "/routes.json", top + "/journal.jsonl"));
    std::vector<std::string> logged;
    SetDebugTextSink([&](std::string_view text) { logged.emplace_back(text); });
    WebToolBar& toolbar = connect(standin.url("/kvnp$30000/one.kvdc"));
    ASSERT_TRUE(wait_for([&] { return !toolbar.IsLoading(); }));
    const auto image_entry = [&]() -> std::optional<PortalJournalEntry> {
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.path == "/images/big.bmp")
                return entry;
        return std::nullopt;
    };
    ASSERT_TRUE(wait_for([&] { return image_entry().has_value(); }));
    // The journal entry shows that the server is done with the image, and the count that the
    // control is too. The log is read after both.
    ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
    SetDebugTextSink(nullptr);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& text) {
        return text.find("images/big.bmp") != std::string::npos &&
               text.find("larger than its limit") != std::string::npos;
    }));
    ASSERT_EQ(toolbar.GetChildCount(), 1u);
    // The standard images have the lowest indexes, up to ClosedFolderImage, and an image that was
    // downloaded gets a higher one. Having none at all, with an index below 0, passes as well.
    EXPECT_LE(toolbar.GetChild(0)->GetImageIndex(), CTbTreeCtrl::ClosedFolderImage)
        << "the atom keeps a standard image";
    EXPECT_TRUE(control->errors.empty());
}

namespace {

// Two atoms with images ahead of any top folder, an action and a folder, so that the toolbar's
// open top asks for both images.
std::string action_and_folder()
{
    // The path of the second atom, %PORTAL%/Folder/2, is the one that the test looks up to make a
    // new folder in.
    return "#Version=30000\r\n#Location=Portal\r\n#View=1\r\n#URL=%PORTAL%\r\n"
           "1\tnew_order\t%PORTAL%\t%PORTAL%/Action/1\timages/new_order.bmp\terp\t0\t\r\n"
           "2\torders\t%PORTAL%\t%PORTAL%/Folder/2\timages/orders.bmp\terp\t0\t\r\n";
}

} // namespace

TEST_F(ControlPortalTest, EachToolbarOnOneServerSendsItsOwnLoginAndNoOther)
{
    const std::string fixtures = top + "/fixtures";
    std::filesystem::create_directories(fixtures + "/kvnp$30000");
    std::filesystem::create_directories(fixtures + "/images");
    for (const char* image : {"new_order.bmp", "orders.bmp"})
        std::filesystem::copy_file(std::string(PORTAL_DEMO_FIXTURES) + "/images/" + image,
                                   fixtures + "/images/" + image);
    write_file(fixtures + "/kvnp$30000/two.kvdc", action_and_folder());
    write_file(fixtures + "/kvnp$30000/two.rel", "APP 1\r\n");
    ASSERT_TRUE(
        standin.start(PORTAL_STANDIN, fixtures, top + "/routes.json", top + "/journal.jsonl"));

    // A without a login, as user u1; B on the same server with the login of its src, as u2.
    WebToolBar& a = connect(standin.url("/kvnp$30000/two.kvdc"), "u1");
    ASSERT_TRUE(wait_for([&] { return !a.IsLoading(); }));
    // The login in the address belongs to B alone. No route asks for a login here, so a request
    // with a wrong header or a missing one is still answered, and the difference shows in the
    // journal and not as a failure.
    const std::int32_t handle = control->AddToolbar(
        "http://u2:pw2@" + standin.address() + "/kvnp$30000/two.kvdc", "", "u2", "http", "", 0);
    WebToolBar* b = control->GetToolbarList()->FromHandle(handle);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(wait_for([&] { return !b->IsLoading(); }));
    EXPECT_FALSE(a.LoadFailed());
    EXPECT_FALSE(b->LoadFailed());

    // Each toolbar refreshes and asks the server to make a folder, A first, once B's login is
    // known to the control.
    WebMultiToolbar& list = *control->GetToolbarList();
    // No event is handled between the two rounds, so the requests of both toolbars are under way
    // together. A login kept for the server and not for the toolbar would then turn up on A's
    // requests.
    for (WebToolBar* toolbar : {&a, b}) {
        list.ReloadToolbar(toolbar->GetDefinitionUrl());
        // The reload has only been started, so this finds the folder of the first load. The path
        // begins with the server's address, which stands where the definition has %PORTAL%.
        WebAtom* folder = toolbar->Find((standin.address() + "/Folder/2").c_str(),
                                        WebAtom::MatchTypePath);
        ASSERT_NE(folder, nullptr);
        toolbar->CreateFolder(*folder, "New");
    }
    const auto asked = [&](const std::string& user, const std::string& what) {
        const auto journal = standin.journal();
        // Counts the requests whose target holds both the given text and the user's name. It is a
        // count so that the same helper can ask for "at least three" and for "exactly one".
        return std::count_if(journal.begin(), journal.end(), [&](const PortalJournalEntry& e) {
            return e.target.find(what) != std::string::npos &&
                   e.target.find("USERNAME=" + user) != std::string::npos;
        });
    };
    for (const std::string user : {"u1", "u2"}) {
        SCOPED_TRACE(user);
        // The first definition, its refresh and the reload after the new folder.
        EXPECT_TRUE(wait_for([&] { return asked(user, "/two.kvdc") >= 3; }));
        EXPECT_TRUE(wait_for([&] { return asked(user, "/two.rel") >= 3; }));
        EXPECT_TRUE(wait_for([&] { return asked(user, "/images/new_order.bmp") >= 1; }));
        EXPECT_TRUE(wait_for([&] { return asked(user, "/images/orders.bmp") >= 1; }));
        // Exactly one, since a second request would make the folder twice.
        EXPECT_TRUE(wait_for([&] { return asked(user, "Button=MAKE_FOLDER") == 1; }));
    }
    ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
    for (const PortalJournalEntry& entry : standin.journal()) {
        SCOPED_TRACE(entry.target);
        if (entry.target.find("USERNAME=u2") != std::string::npos) {
            EXPECT_EQ(entry.header("Authorization"), basic("u2", "pw2"));
        } else if (entry.target.find("USERNAME=u1") != std::string::npos) {
            EXPECT_EQ(entry.header("Authorization"), "") << "A has no login";
        } else {
            // Each request has to name one of the two users. One without a user could not be
            // assigned to a toolbar, and its login would go unchecked.
            ADD_FAILURE() << "a request of neither toolbar";
        }
    }
}

TEST_F(ControlPortalTest, ALoginGivenInTheDialogGoesWithItsOwnToolbarOnly)
{
    routes(R"({"routes": {
        "/kvnp$30000/toolbar.kvdc": {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
    // A's login, then a cancel for B, which asks for a login of its own.
    login.answers = {{"u1", "pw", true}, {"u1", "pw", false}};
    WebToolBar& a = connect();
    ASSERT_TRUE(wait_for([&] { return !a.IsLoading(); }));
    EXPECT_FALSE(a.LoadFailed());
    EXPECT_EQ(login.hosts.size(), 1u);

    // The same address as A's, but for another user and with no login in it. What the control
    // knows from A's dialog is the one thing that could spare B a dialog.
    const std::int32_t handle =
        control->AddToolbar(standin.url("/kvnp$30000/toolbar.kvdc"), "", "u2", "http", "", 0);
    WebToolBar* b = control->GetToolbarList()->FromHandle(handle);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(wait_for([&] { return b->LoadFailed(); }));
    EXPECT_EQ(b->GetNoticeText(), DownloadList::LoginCancelledText);
    // The second dialog shows that A's accepted login was not used for B, although both are on one
    // server.
    EXPECT_EQ(login.hosts.size(), 2u);
    // The name typed into the cancelled dialog was not taken over.
    EXPECT_EQ(b->GetLoginName(), "");
    ASSERT_TRUE(wait_for([&] { return control->GetDownloadList()->RunningCount() == 0; }));
    for (const PortalJournalEntry& entry : standin.journal()) {
        SCOPED_TRACE(entry.target);
        if (entry.target.find("USERNAME=u2") != std::string::npos) {
            // Holds for both logins that B could have sent by mistake: the one accepted for A and
            // the one typed in before the cancel.
            EXPECT_EQ(entry.header("Authorization"), "") << "B was given no login";
        }
    }
}
