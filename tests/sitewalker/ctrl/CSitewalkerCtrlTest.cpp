// The control made in-process, where a test sees what it hands to its toolbar list and to the
// download transport: the toolbars Connect and AddToolbar create (user name, credentials), the
// downloads they start, the colour set and its strings, the core's start and stop with two
// windows, and the temporary atom of CallComponent.
#include "ControlHostKit.h"
#include <support/ActionBlockKit.h>

#include <sitewalker/core/SitewalkerIds.h>
#include <sitewalker/core/AtomMenu.h>
#include <sitewalker/core/AtomQuestion.h>
#include <sitewalker/core/DownloadTransport.h>
#include <sitewalker/core/PasswordScrambler.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/UrlHelpers.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/ctrl/CSitewalkerCtrl.h>
#include <sitewalker/ctrl/ControlStrings.h>

#include <com/Com.h>

#include <QAbstractScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace control_host;

namespace {

// Runs the real control inside the test process with its outer ends replaced: the toolbar list
// notes toolbars, opened URLs and data requests, and the control notes downloads and error codes,
// all in one ControlLog. A test makes a control, drives it through its dispatch members or
// directly, and compares the log. No download ever answers, so toolbars stay loading unless a test
// sets their state by hand. Ending the control window ends the toolbars, running downloads and the
// core's instance, so tests check what is left after it. The log must outlive its control.
struct ControlLog
{
    std::vector<ToolbarCreationRecord> records;
    std::vector<std::string> downloads;
    std::vector<std::string> reloads;
    std::vector<std::string> opened;
    std::vector<std::string> data_requests;
    std::vector<std::int16_t> errors;
};

// The toolbars are real: CreateToolbar notes the record and then lets the base class build. The
// other three overrides only note their arguments, so nothing is reloaded, opened or requested.
class RecordingList final : public WebMultiToolbar
{
public:
    explicit RecordingList(ControlLog& log) : log(log) {}
    WebToolBar* CreateToolbar(const ToolbarCreationRecord& record, bool activate) override
    {
        log.records.push_back(record);
        return WebMultiToolbar::CreateToolbar(record, activate);
    }
    void ReloadToolbar(const std::string& url) override { log.reloads.push_back(url); }
    bool OpenUrl(const std::string& url, WebAtom*, IDispatch*) override
    {
        log.opened.push_back(url);
        return true;
    }
    void RequestExternalData(const std::string& parameters, const std::string* cursor) override
    {
        // A missing cursor and an empty one are logged differently, as "(none)" and as nothing
        // behind the bar.
        log.data_requests.push_back(parameters + "|" + (cursor ? *cursor : "(none)"));
    }

private:
    ControlLog& log;
};

class TestCtrl final : public CSitewalkerCtrl
{
public:
    explicit TestCtrl(ControlLog& log) : log(log) {}
    // Reports success but drops the notification on return, so no data and no end of the download
    // ever reach the toolbar. That is why tests find their toolbars still loading.
    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification>) override
    {
        log.downloads.push_back(url);
        return S_OK;
    }
    // Toolbar downloads join the others in one list, in order of their start. The login is not
    // noted; tests read it from the toolbar.
    HRESULT StartToolbarDownload(std::string& url, std::unique_ptr<UrlNotification> notification,
                                 const RequestLogin&) override
    {
        return StartDownload(url, std::move(notification));
    }

protected:
    // The hook through which the control gets its list: the list writes into the control's own
    // log, so one object shows both sides.
    std::unique_ptr<WebMultiToolbar> MakeToolbarList() override
    {
        return std::make_unique<RecordingList>(log);
    }
    // Keeps the code alone and opens no box that would wait for a user.
    void ShowError(std::int16_t code, const std::string&, long) override
    {
        log.errors.push_back(code);
    }

private:
    ControlLog& log;
};

class CSitewalkerCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoInitialize();
        // A top-level widget that stays hidden unless a test shows it. It owns the control windows
        // made in it.
        parent = std::make_unique<QWidget>();
        parent->resize(200, 100);
        SetDebugTextSink([this](std::string_view text) { debug.emplace_back(text); });
    }
    void TearDown() override
    {
        // The sink refers to this fixture, so it is taken away before anything else ends. The
        // parent goes next, with control windows still in it, and COM last, since ending a window
        // may release COM objects.
        SetDebugTextSink({});
        parent.reset();
        CoUninitialize();
    }

    // InitNew comes before the window, because creating the window already connects and reads the
    // colours. Tests that need a property in place by then pass false and create the window
    // themselves.
    ComPtr<TestCtrl> make(ControlLog& log, bool with_window = true)
    {
        ComPtr<TestCtrl> control(new TestCtrl(log));
        control->InitNew();
        if (with_window) {
            EXPECT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 200, 100), S_OK);
        }
        return control;
    }

    static void connect_as_the_portal_tab(TestCtrl& control, const std::string& src)
    {
        // Both properties are set before the call: Connect takes the URL and the user name from
        // them.
        put(&control, "src", VARIANT::Bstr(src));
        put(&control, "username", VARIANT::Bstr("u1"));
        call(&control, "Connect");
    }

    std::unique_ptr<QWidget> parent;
    std::vector<std::string> debug;
};

} // namespace

TEST_F(CSitewalkerCtrlTest, ConnectAddsTheDefinitionToolbarWithTheUserName)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    EXPECT_TRUE(log.records.empty()) << "the window's own connect has no src yet";
    EXPECT_TRUE(log.downloads.empty());
    connect_as_the_portal_tab(*control.get(), "http://portal.test/kvdc/toolbar.kvdc");
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].definition_url, "http://portal.test/kvdc/toolbar.kvdc?USERNAME=u1");
    EXPECT_EQ(log.records[0].user_name, "u1");
    EXPECT_EQ(log.records[0].protocol, "http");
    // The same object, not equal values: the toolbar's record points at the control's own colour
    // set.
    EXPECT_EQ(log.records[0].colour_set, &control->GetColourSet());
    EXPECT_EQ(log.downloads,
              std::vector<std::string>{"http://portal.test/kvdc/toolbar.kvdc?USERNAME=u1"});
    call(control.get(), "Connect");
    EXPECT_EQ(log.records.size(), 2u) << "every Connect adds another toolbar";
    EXPECT_EQ(log.downloads.size(), 2u);
    WebMultiToolbar* list = control->GetToolbarList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetToolbars().size(), 2u);
    EXPECT_EQ(list->GetActiveToolbar(), list->GetToolbars()[1]) << "Connect activates its toolbar";
    // The recorded download has not answered, so the new toolbar is still waiting for its
    // definition.
    EXPECT_TRUE(list->GetToolbars()[1]->IsLoading());
}

TEST_F(CSitewalkerCtrlTest, DefinitionUrlsTakeTheUserNameBehindTheQueryEncoded)
{
    // A login in front of the host is cut out of the URL and kept by the toolbar instead. An @
    // counts only there: the last case has one in its query and is left as it is.
    const struct
    {
        std::string src;
        std::string user;
        std::string url;
        std::string login;
        std::string password;
    } cases[] = {
        {"http://p/t.kvdc", "u1", "http://p/t.kvdc?USERNAME=u1", "", ""},
        {"http://p/t.kvdc?a=1", "u1", "http://p/t.kvdc?a=1&USERNAME=u1", "", ""},
        {"http://p/t.kvdc", "", "http://p/t.kvdc", "", ""},
        // A user name stays one value of the query, whatever it holds.
        {"http://p/t.kvdc", "Anna Berg&Co", "http://p/t.kvdc?USERNAME=Anna%20Berg%26Co", "", ""},
        {"http://p/t.kvdc", "u1&DECODE_PWD=YES", "http://p/t.kvdc?USERNAME=u1%26DECODE_PWD%3DYES",
         "", ""},
        {"http://p/t.kvdc", "a+b%41", "http://p/t.kvdc?USERNAME=a%2Bb%2541", "", ""},
        // It goes in front of a fragment.
        {"http://p/t.kvdc#top", "u1", "http://p/t.kvdc?USERNAME=u1#top", "", ""},
        {"http://p/t.kvdc?a=1#top", "u1", "http://p/t.kvdc?a=1&USERNAME=u1#top", "", ""},
        // The login of a URL is percent-encoded there; the toolbar keeps it decoded.
        {"http://anna:p%40ss@p/t.kvdc", "", "http://p/t.kvdc", "anna", "p@ss"},
        {"http://anna%20b:100%25@p/t.kvdc", "", "http://p/t.kvdc", "anna b", "100%"},
        {"http://p/t.kvdc", "a=b#c", "http://p/t.kvdc?USERNAME=a%3Db%23c", "", ""},
        {"http://anna:secret@p/t.kvdc", "u1", "http://p/t.kvdc?USERNAME=u1", "anna", "secret"},
        {"http://anna@p:8080/t.kvdc", "", "http://p:8080/t.kvdc", "anna", ""},
        {"http://p:8080/t.kvdc?mail=a@b", "", "http://p:8080/t.kvdc?mail=a@b", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src + " " + c.user);
        ControlLog log;
        const ComPtr<TestCtrl> control = make(log);
        // Called directly rather than by dispatch. The handle is the way back to the new toolbar,
        // where the decoded login is read.
        const std::int32_t handle = control->AddToolbar(c.src, "", c.user, "http", "", 0);
        EXPECT_GT(handle, 0);
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].definition_url, c.url);
        EXPECT_EQ(log.downloads, std::vector<std::string>{c.url});
        WebToolBar* toolbar = control->GetToolbarList()->FromHandle(handle);
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->GetLoginName(), c.login);
        EXPECT_EQ(toolbar->GetLoginPassword(), c.password);
    }
}

TEST_F(CSitewalkerCtrlTest, ScrambledPasswordsAreDecodedIntoTheLoginNotTheUrl)
{
    // The scrambled password travels percent-encoded in the URL, as the portal writes it.
    const auto encoded = [](const std::string& text) {
        std::string out;
        for (const unsigned char c : text) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
        return out;
    };
    // Two of the passwords hold @ or a colon, the separators of a URL's login, and have to come
    // back whole.
    for (const std::string password : {"p@ss", "pw", "a:b"}) {
        SCOPED_TRACE(password);
        ControlLog log;
        const ComPtr<TestCtrl> control = make(log);
        // Scrambled first and percent-encoded second, so the control has to undo the encoding
        // before the scrambling.
        const std::string src =
            "http://anna:" + encoded(ScramblePassword(password)) + "@p/t.kvdc?DECODE_PWD=yes";
        const std::int32_t handle = control->AddToolbar(src, "", "", "http", "", 0);
        ASSERT_EQ(log.records.size(), 1u);
        // The login is gone from the URL, but the switch that asked for decoding stays in its
        // query.
        EXPECT_EQ(log.records[0].definition_url, "http://p/t.kvdc?DECODE_PWD=yes");
        EXPECT_EQ(control->GetToolbarList()->FromHandle(handle)->GetLoginName(), "anna");
        EXPECT_EQ(control->GetToolbarList()->FromHandle(handle)->GetLoginPassword(), password);
    }
}

TEST_F(CSitewalkerCtrlTest, OnlyTheKnownLooksMakeToolbars)
{
    const struct
    {
        std::int16_t look;
        bool made;
    } cases[] = {{10, true}, {15, true}, {20, true}, {30, false}, {0, false}, {11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        ControlLog log;
        const ComPtr<TestCtrl> control = make(log);
        // The look must be set before a toolbar is asked for, as it decides whether one is made.
        put(control.get(), "lookType", VARIANT::I2(c.look));
        call(control.get(), "Connect");
        const VARIANT result =
            call(control.get(), "AddToolbar",
                 {VARIANT::Bstr("http://p/t.kvdc"), VARIANT::Bstr(""), VARIANT::Bstr(""),
                  VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)});
        // A count of 1 also shows that Connect made none: it had no src, so the toolbar is the one
        // from AddToolbar. A refused look gives the handle -1.
        if (c.made) {
            EXPECT_GT(result.lVal(), 0);
            EXPECT_EQ(control->GetToolbarList()->GetToolbars().size(), 1u);
            EXPECT_EQ(log.downloads, std::vector<std::string>{"http://p/t.kvdc"});
        } else {
            EXPECT_EQ(result.lVal(), -1);
            EXPECT_TRUE(control->GetToolbarList()->GetToolbars().empty());
            EXPECT_TRUE(log.downloads.empty()) << "nothing is fetched for no toolbar";
        }
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
    }
}

namespace {

// The program's toolbar manager as far as deletions go: keeps the handle of each.
class DeletionManager final : public DispatchObject<IDispatch>
{
public:
    explicit DeletionManager(std::vector<std::int32_t>& deleted)
        : DispatchObject({{"ToolbarDeleted", 7}}), deleted(deleted)
    {
    }

protected:
    HRESULT Call(DISPID member, WORD, std::vector<VARIANT>& args, VARIANT&) override
    {
        // Takes the call only with one argument of type VT_I4. A report of another shape is
        // refused and leaves the list short, so the comparison also checks how the handle is
        // passed.
        if (member != 7 || args.size() != 1 || args[0].vt() != VT_I4)
            return DISP_E_MEMBERNOTFOUND;
        deleted.push_back(args[0].lVal());
        return S_OK;
    }

private:
    std::vector<std::int32_t>& deleted;
};

} // namespace

TEST_F(CSitewalkerCtrlTest, EveryToolbarThatGoesIsReportedToTheManager)
{
    for (const bool on_site : {true, false}) {
        SCOPED_TRACE(on_site);
        ControlLog log;
        const ComPtr<TestCtrl> control = make(log);
        std::vector<std::int32_t> deleted;
        ComPtr<IDispatch> manager(new DeletionManager(deleted));
        // The temporary ComPtr ends with this statement, so from here on the site lives by the
        // control's reference.
        if (on_site) {
            EXPECT_EQ(control->SetClientSite(ComPtr<IControlSite>(new Site(parent.get())).get()),
                      S_OK);
        }
        call(control.get(), "SetExternalMgr", {VARIANT::Dispatch(manager.get())});
        std::vector<std::int32_t> handles;
        for (const char* src : {"http://p/a.kvdc", "http://p/b.kvdc"})
            handles.push_back(control->AddToolbar(src, "", "", "http", "", 0));
        EXPECT_TRUE(deleted.empty());
        // Ended here, while the list of deletions still exists: that vector is declared after the
        // control and would be gone before the control is.
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
        if (on_site)
            EXPECT_EQ(deleted, handles);
        else
            EXPECT_TRUE(deleted.empty()) << "without a site the control reports nothing";
    }
}

TEST_F(CSitewalkerCtrlTest, TheToolbarsWindowsFollowTheControlsSize)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    connect_as_the_portal_tab(*control.get(), "http://portal.test/toolbar.kvdc");
    WebToolBar* toolbar = control->GetToolbarList()->GetToolbars().at(0);
    // The toolbar knows its tree and notice through interfaces; the cast reaches the widgets
    // behind them and gives null if they were something else.
    auto* tree = dynamic_cast<QWidget*>(toolbar->GetTreeView());
    auto* notice = dynamic_cast<QWidget*>(toolbar->GetNotice());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(notice, nullptr);
    QWidget* window = control->GetControlWindow();
    // Its parent is a top-level widget (no grandparent), as in a dialog or a tab of its own.
    parent->show();
    for (const QSize size : {QSize(400, 800), QSize(170, 90), QSize(640, 300)}) {
        SCOPED_TRACE(size.width());
        // Qt delivers the resize event at once only to a visible widget and holds it back for a
        // hidden one, so the parent has to be shown for the checks below. The sizes grow, shrink
        // below the first size and grow again.
        window->resize(size);
        EXPECT_EQ(tree->geometry(), QRect(QPoint(0, 0), size));
        EXPECT_EQ(notice->geometry(), QRect(QPoint(0, 0), size));
    }
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
}

TEST_F(CSitewalkerCtrlTest, TextsAreCutToTheirWidths)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    // Each text is longer than its field: 309 characters of URL become 255, 100 of target 64, 40
    // of user name and of protocol 32, and 300 of ISAPI path 256. None of them is refused; the
    // toolbar is still made.
    control->AddToolbar("http://p/" + std::string(300, 'a'), std::string(100, 't'),
                        std::string(40, 'u'), std::string(40, 'h'), std::string(300, 'i'), 3);
    ASSERT_EQ(log.records.size(), 1u);
    const ToolbarCreationRecord& r = log.records[0];
    EXPECT_EQ(r.definition_url.size(), 255u);
    EXPECT_EQ(r.target.size(), 64u);
    EXPECT_EQ(r.user_name.size(), 32u);
    EXPECT_EQ(r.protocol.size(), 32u);
    EXPECT_EQ(r.isapi_path.size(), 256u);
    EXPECT_EQ(r.version_argument, 3);
}

TEST_F(CSitewalkerCtrlTest, ColourSetComesFromItsStringsOrIsNone)
{
    {
        ControlLog log;
        const ComPtr<TestCtrl> control = make(log);
        EXPECT_EQ(control->GetColourSet().local_transparent, 0xFF00FF);
        EXPECT_EQ(control->GetColourSet().remote_transparent, 0xFFFFFF);
        EXPECT_EQ(control->GetColourSet().background, 0xFFFFFF);
        // Reading the colours well writes no debug text, so the one message expected at the end
        // belongs to the broken table.
        EXPECT_EQ(debug, std::vector<std::string>{});
    }
    ControlStringTable table = ShippedControlStrings();
    // Strings 137 and 138 are the red and green of the local colour, 143 to 145 those of the
    // background in the order red, green, blue. 258 is 0x102 and keeps 0x02; 16 is 0x10; blue
    // stays 0xFF from the shipped table. Red is the lowest byte, which gives 0xFF1002, and 1, 2, 3
    // give 0x030201.
    table[137] = "258";
    table[138] = "16";
    table[143] = "1";
    table[144] = "2";
    table[145] = "3";
    {
        // The table is replaced for this block only and has to be in place before the control is
        // made, which is when the strings are read.
        ScopedService<std::shared_ptr<const ControlStringTable>> strings(
            control_strings(), std::make_shared<const ControlStringTable>(table));
        ControlLog log;
        const ComPtr<TestCtrl> control = make(log);
        EXPECT_EQ(control->GetColourSet().local_transparent, 0xFF1002) << "low 8 bits";
        EXPECT_EQ(control->GetColourSet().background, 0x030201);
    }
    // One missing string is enough: 141 belongs neither to the local colour nor to the background,
    // yet all three colours become -1. No colour is filled from a half-read set.
    table.erase(141);
    ScopedService<std::shared_ptr<const ControlStringTable>> strings(
        control_strings(), std::make_shared<const ControlStringTable>(table));
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    EXPECT_EQ(control->GetColourSet().local_transparent, -1);
    EXPECT_EQ(control->GetColourSet().remote_transparent, -1);
    EXPECT_EQ(control->GetColourSet().background, -1);
    EXPECT_EQ(debug, std::vector<std::string>{"Failed to get the control colors"});
    EXPECT_TRUE(control->IsConnected()) << "the control goes on without colours";
}

TEST_F(CSitewalkerCtrlTest, SetColorsSetParsesTheBackgroundOrTakesWhite)
{
    const struct
    {
        const char* text;
        long want;
    } cases[] = {{"#102030", 0x302010},
                 {"blue", 0xFFFFFF},
                 {"", 0xFFFFFF},
                 {"#10203", 0xFFFFFF},
                 {"#FFfF00", 0x00FFFF}};
    ControlLog log;
    // Without a window the strings have not been read and the local colour is still -1, so a
    // change made by the second or third argument would show.
    const ComPtr<TestCtrl> control = make(log, false);
    // A colour needs a # and six hex digits in either case. #102030 becomes 0x302010, as red is
    // the lowest byte. One control runs all cases, so a bad text must put white in place of the
    // earlier colour, not keep it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        call(control.get(), "SetColorsSet",
             {VARIANT::Bstr(c.text), VARIANT::Bstr("#000000"), VARIANT::Bstr("#000000")});
        EXPECT_EQ(control->GetColourSet().background, c.want);
        EXPECT_EQ(control->GetColourSet().local_transparent, -1) << "not applied";
    }
}

TEST_F(CSitewalkerCtrlTest, TwoControlsStartTheCoreOnceAndStopItAfterBoth)
{
    ControlLog log;
    const ComPtr<TestCtrl> first = make(log);
    const ComPtr<TestCtrl> second = make(log);
    EXPECT_EQ(CSitewalkerCtrl::InstanceCount(), 2);
    int listed = 0;
    // Walks the core's own chain, which shows more than the counter: an instance lost by a second
    // start would be missing here.
    for (PluginInstance* record = PluginFirstInstance(); record; record = record->next)
        ++listed;
    EXPECT_EQ(listed, 2) << "a second start would have lost the first control's instance";
    EXPECT_EQ(first->DestroyControlWindow(), S_OK);
    EXPECT_EQ(CSitewalkerCtrl::InstanceCount(), 1);
    EXPECT_FALSE(first->IsConnected());
    ASSERT_NE(PluginFirstInstance(), nullptr);
    EXPECT_EQ(PluginFirstInstance()->next, nullptr);
    EXPECT_TRUE(second->IsConnected());
    // A second end finds no window, answers S_FALSE and must not lower the shared counter again.
    EXPECT_EQ(first->DestroyControlWindow(), S_FALSE);
    EXPECT_EQ(CSitewalkerCtrl::InstanceCount(), 1) << "ending twice counts once";
    // The second window is not ended by a call but deleted by Qt with its parent, and the control
    // has to leave the core on that path too. TearDown resets the pointer again, which does
    // nothing on an empty one.
    parent.reset();
    EXPECT_EQ(CSitewalkerCtrl::InstanceCount(), 0) << "the parent took the second window along";
    EXPECT_EQ(PluginFirstInstance(), nullptr);
    EXPECT_FALSE(second->IsConnected());
}

TEST_F(CSitewalkerCtrlTest, CallComponentRunsATemporaryAtomOfTheMatchingServer)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    const std::int32_t a = control->AddToolbar("http://p/a.kvdc", "", "", "http", "", 0);
    const std::int32_t b = control->AddToolbar("http://p/b.kvdc", "", "", "http", "", 0);
    WebMultiToolbar* list = control->GetToolbarList();
    // The servers are set by hand because no definition is ever loaded here. The two share the
    // host and differ in the path.
    list->FromHandle(a)->SetServerUrl("srv:80/portal");
    list->FromHandle(b)->SetServerUrl("srv:80/other");
    const struct
    {
        const char* server;
        HRESULT want;
    } cases[] = {{"other", S_OK},
                 {"srv:80/portal", S_OK},
                 {"srv:80", S_FALSE},
                 {"Other", S_FALSE},
                 {"", S_FALSE}};
    // A server matches by its whole text or by the part behind the slash, with exact case. The
    // host alone matches neither toolbar, and an empty text matches none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(control->CallComponent("/Action/5", c.server, "", nullptr), c.want);
    }
    EXPECT_EQ(control->CallComponent("/NoSuchKind/5", "other", "", nullptr), S_FALSE)
        << "no atom for the type word";
    // RefreshToolbar picks by the same names: the first call reloads b, the second a, and the host
    // alone or an empty argument reloads nothing.
    call(control.get(), "RefreshToolbar", {VARIANT::Bstr("other")});
    call(control.get(), "RefreshToolbar", {VARIANT::Bstr("srv:80/portal")});
    call(control.get(), "RefreshToolbar", {VARIANT::Bstr("srv:80")});
    call(control.get(), "RefreshToolbar", {VARIANT()});
    EXPECT_EQ(log.reloads, (std::vector<std::string>{"http://p/b.kvdc", "http://p/a.kvdc"}));
    // The atom made for the call does not stay behind as the toolbar's current one.
    EXPECT_EQ(list->FromHandle(a)->GetCurrentAtom(), nullptr);
}

TEST_F(CSitewalkerCtrlTest, HandlesOfOtherListsAndDeadToolbarsNameNothing)
{
    ControlLog log;
    const ComPtr<TestCtrl> first = make(log);
    const ComPtr<TestCtrl> second = make(log);
    const std::int32_t a = first->AddToolbar("http://p/a.kvdc", "", "", "http", "", 0);
    const std::int32_t b = first->AddToolbar("http://p/b.kvdc", "", "", "http", "", 0);
    EXPECT_EQ(second->GetToolbarList()->FromHandle(a), nullptr);
    // A handle from the first control, given to the second, must change nothing; the first control
    // then activates its own toolbar by handle as usual.
    second->ActivateToolbar(a);
    first->ActivateToolbar(b);
    EXPECT_EQ(first->GetToolbarList()->GetActiveToolbar(), first->GetToolbarList()->FromHandle(b));
    EXPECT_EQ(first->DestroyControlWindow(), S_OK);
    // Looking the number up again gives null instead of a pointer to the deleted toolbar, so an
    // old handle can be asked about after its window ended.
    WebAtom* stale = WebAtom::FromNumber(a);
    EXPECT_EQ(stale, nullptr) << "the toolbar died with the control's instance";
}

TEST_F(CSitewalkerCtrlTest, AutoSizeStretchesTheParentOnlyWhenItHasAParent)
{
    ControlLog log;
    {
        QWidget grand;
        grand.resize(400, 300);
        auto* holder = new QWidget(&grand);
        // The holder starts 20 below the top of a 400 by 300 widget, so stretching it to the right
        // and lower edges gives 400 by 280. The control then fills the holder and ignores the 5,
        // 5, 50, 50 it was created with.
        holder->setGeometry(0, 20, 200, 100);
        const ComPtr<TestCtrl> control = make(log, false);
        // Set before the window exists, since the stretching takes place while it is created.
        put(control.get(), "autoSize", VARIANT::I4(1));
        ASSERT_EQ(control->CreateControlWindow(holder, 5, 5, 50, 50), S_OK);
        EXPECT_EQ(holder->geometry(), QRect(0, 20, 400, 280));
        EXPECT_EQ(control->GetControlWindow()->geometry(), QRect(0, 0, 400, 280));
        EXPECT_EQ(control->DestroyControlWindow(), S_OK);
    }
    const ComPtr<TestCtrl> control = make(log, false);
    put(control.get(), "autoSize", VARIANT::I4(1));
    ASSERT_EQ(control->CreateControlWindow(parent.get(), 5, 5, 50, 50), S_OK);
    // Owned by the control's window and placed by hand, to show that SetWindowRect moves the
    // window alone in this case.
    auto* child = new QWidget(control->GetControlWindow());
    child->setGeometry(1, 1, 10, 10);
    control->SetWindowRect(5, 5, 60, 60);
    EXPECT_EQ(parent->size(), QSize(200, 100)) << "a parent without a parent is not stretched";
    EXPECT_EQ(control->GetControlWindow()->geometry(), QRect(5, 5, 60, 60));
    EXPECT_EQ(child->geometry(), QRect(1, 1, 10, 10)) << "nor are the children";
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
}

namespace {
// A download that leaves its control's list when it ends, as the real ones do.
class TrackedDownload final : public DownloadInFlight
{
public:
    TrackedDownload(ToolbarListHost& control, std::vector<std::string>& ended, std::string name)
        : control(control), ended(ended), name(std::move(name))
    {
        // The control learns of the download here and keeps a plain pointer, so the destructor has
        // to take it off the list again.
        control.AddDownload(this);
    }
    ~TrackedDownload() override
    {
        // Called while the control may be going through the same list to end its downloads, so
        // that list must stand losing an entry in the middle of it.
        control.RemoveDownload(this);
        ended.push_back(name);
    }

private:
    ToolbarListHost& control;
    std::vector<std::string>& ended;
    std::string name;
};
} // namespace

TEST_F(CSitewalkerCtrlTest, EndingTheWindowEndsTheDownloadsStillRunningOnce)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    std::vector<std::string> ended;
    // Not held by any variable: from here the control's list is the one place that knows the
    // download, and ending the window must delete it.
    new TrackedDownload(*control.get(), ended, "a");
    auto* finished = new TrackedDownload(*control.get(), ended, "b");
    new TrackedDownload(*control.get(), ended, "c");
    // Ends by itself before the window does. It has left the list by then, so it must not be
    // deleted a second time.
    delete finished;
    EXPECT_EQ(ended, std::vector<std::string>{"b"});
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
    // The remaining ones end newest first, c before a, and b does not appear again.
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(CSitewalkerCtrlTest, ExternalManagerIsHeldUntilTheSiteGoes)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log, false);
    NavigateLog managers;
    ComPtr<IDispatch> first(new RecordingNavigate(managers));
    ComPtr<IDispatch> second(new RecordingNavigate(managers));
    call(control.get(), "SetExternalMgr", {VARIANT::Dispatch(first.get())});
    EXPECT_EQ(control->GetExternalManager(), first.get());
    call(control.get(), "SetExternalMgr", {VARIANT::Dispatch(second.get())});
    EXPECT_EQ(control->GetExternalManager(), second.get());
    // AddRef returns the new count: one for this test's pointer and one just added make 2. A
    // reference still held by the control would make it 3. The Release below restores the count.
    EXPECT_EQ(first->AddRef(), 2u) << "the earlier manager was given back";
    first->Release();
    // An empty argument is the way to clear the manager.
    call(control.get(), "SetExternalMgr", {VARIANT()});
    EXPECT_EQ(control->GetExternalManager(), nullptr);
    call(control.get(), "SetExternalMgr", {VARIANT::Dispatch(second.get())});
    ComPtr<IControlSite> site(new Site(parent.get()));
    // Giving the control a site leaves the manager in place; taking the site away drops it.
    EXPECT_EQ(control->SetClientSite(site.get()), S_OK);
    EXPECT_EQ(control->GetExternalManager(), second.get());
    EXPECT_EQ(control->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(control->GetExternalManager(), nullptr) << "no site: connections released";
}

TEST_F(CSitewalkerCtrlTest, OpenedUrlsAndDataRequestsReachTheToolbarList)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    call(control.get(), "GoToUrl", {VARIANT::Bstr("kvnp://srv/app/a page")});
    EXPECT_EQ(log.opened, std::vector<std::string>{"kvnp://srv/app/a%20page"})
        << "the calling thread's control takes it";
    // The atom is the one the cursor's component id names; the query is the descriptor moved
    // on to a cached block of the records asked for.
    call(control.get(), "GetNextDataAsync",
         {VARIANT::Bstr("CRLTN.QueryNumber=3&CRLTN.CurrentPosition=40&CRLTN.BlockSize=5&"
                        "CRLTN.CMPID=srv/ExternalData[Tevo]/7"),
          VARIANT::I4(20)});
    // An empty cursor names no atom, yet the request still goes to the list, with empty parameters
    // and no cursor.
    call(control.get(), "GetNextDataAsync", {VARIANT::Bstr(""), VARIANT::I4(20)});
    EXPECT_EQ(log.data_requests,
              (std::vector<std::string>{
                  "CRLTN.UseCache=TRUE&CRLTN.QueryNumber=3&CRLTN.UseHDQ=FALSE&"
                  "CRLTN.QueryStatement=&CRLTN.CurrentPosition=40&CRLTN.BlockSize=20|"
                  "srv/ExternalData[Tevo]/7",
                  "|(none)"}));
}

TEST_F(CSitewalkerCtrlTest, ServerActionRepliesRunWithTheControl)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    connect_as_the_portal_tab(*control.get(), "http://portal.test/kvdc/toolbar.kvdc");
    // Forgets the toolbar's own definition download, so what is listed afterwards comes from the
    // server's blocks.
    log.downloads.clear();
    // The blank in front spoils the block and gives -1045. The two after it, one with the method Q
    // and one with the item -5, give -1050 each. Every bad block reports one error.
    control->OnServerActions(" " + blocks::redirect("http://portal.test/x"));
    control->OnServerActions(blocks::notify({"ORD", "2", "Q", "x", "3"}));
    control->OnServerActions(blocks::notify({"ORD", "2", "2", blocks::items({"T", "-5"}), "", "1",
                                             blocks::weft, "u1", "pw", blocks::weft}));
    EXPECT_EQ(log.errors, (std::vector<std::int16_t>{-1045, -1050, -1050}));
    EXPECT_TRUE(log.downloads.empty()) << "a bad block runs nothing";

    // A redirect of type 1 goes out as an external action request of the toolbar's user.
    control->OnServerActions(blocks::redirect("http://portal.test/x", '\x01'));
    EXPECT_EQ(log.downloads, std::vector<std::string>{"http://portal.test/x?USERNAME=u1"});
    EXPECT_EQ(log.errors.size(), 3u);
}

TEST_F(CSitewalkerCtrlTest, ToolbarsGetATreeAndANoticeInTheControlsWindow)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    connect_as_the_portal_tab(*control.get(), "http://portal.test/kvdc/toolbar.kvdc");
    call(control.get(), "AddToolbar",
         {VARIANT::Bstr("http://portal.test/b.kvdc"), VARIANT::Bstr(""), VARIANT::Bstr(""),
          VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)});
    // A reference into the list, not a copy: it must not be used once the window has ended.
    const auto& toolbars = control->GetToolbarList()->GetToolbars();
    ASSERT_EQ(toolbars.size(), 2u);
    QWidget* window = control->GetControlWindow();
    auto* tree = dynamic_cast<QWidget*>(toolbars[0]->GetTreeView());
    auto* notice = dynamic_cast<QWidget*>(toolbars[0]->GetNotice());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(tree->parentWidget(), window);
    EXPECT_EQ(notice->parentWidget(), window);
    EXPECT_FALSE(notice->isWindow()) << "the notice stands inside the control";
    // The tree covers the whole window from the start, before any resize.
    EXPECT_EQ(tree->geometry(), window->rect());
    EXPECT_NE(toolbars[1]->GetTreeView(), toolbars[0]->GetTreeView()); // look 10: one each
    // The first toolbar is active and loading: its notice shows in place of its tree.
    EXPECT_TRUE(tree->isHidden());
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(dynamic_cast<QWidget*>(toolbars[1]->GetNotice())->isHidden());
    // Laying the control out again leaves what the tree holds inside (its framed viewport).
    auto* area = dynamic_cast<QAbstractScrollArea*>(tree);
    ASSERT_NE(area, nullptr);
    const QRect viewport = area->viewport()->geometry();
    // The frame makes the viewport smaller than the tree. Were they equal, the later comparison
    // could not tell an untouched viewport from one stretched over the tree.
    ASSERT_NE(viewport, tree->rect());
    call(control.get(), "ActivateToolbar",
         {VARIANT::I4(static_cast<std::int32_t>(WebMultiToolbar::HandleOf(*toolbars[1])))});
    EXPECT_TRUE(toolbars[1]->IsActive());
    EXPECT_EQ(area->viewport()->geometry(), viewport);
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
}

// Both services are emptied first, so finding them filled later shows that making the control
// installed them and not an earlier test.
TEST_F(CSitewalkerCtrlTest, TheWindowAndEveryTreeTakeDropsAndTheAtomsMenusAndQuestionsShow)
{
    (void)atom_menu_tracker().install({});
    (void)atom_question().install({});
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log);
    connect_as_the_portal_tab(*control.get(), "http://portal.test/kvdc/toolbar.kvdc");
    call(control.get(), "AddToolbar",
         {VARIANT::Bstr("http://portal.test/b.kvdc"), VARIANT::Bstr(""), VARIANT::Bstr(""),
          VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)});
    ASSERT_NE(control->GetDropTarget(), nullptr);
    EXPECT_TRUE(control->GetControlWindow()->acceptDrops());
    const auto& toolbars = control->GetToolbarList()->GetToolbars();
    ASSERT_EQ(toolbars.size(), 2u);
    for (const WebToolBar* toolbar : toolbars) {
        auto* tree = dynamic_cast<QAbstractScrollArea*>(toolbar->GetTreeView());
        ASSERT_NE(tree, nullptr);
        // Asked of the viewport, because in a Qt scroll area that is the widget under the mouse,
        // and it receives the drop.
        EXPECT_TRUE(tree->viewport()->acceptDrops());
    }
    EXPECT_TRUE(static_cast<bool>(atom_menu_tracker().get()));
    EXPECT_TRUE(static_cast<bool>(atom_question().get()));
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
    // The drop target belongs to the window and goes with it, although the control itself is still
    // held.
    EXPECT_EQ(control->GetDropTarget(), nullptr);
}

TEST_F(CSitewalkerCtrlTest, OverLongTextsAreRefusedAsTheServedObjectsRefuseThem)
{
    // A control lives on while a call it queued waits for the event loop, and GoToUrl goes to
    // every control of the thread: each log outlives all the controls.
    std::list<ControlLog> logs;
    // One over the served objects' bound, and far over it.
    for (const std::size_t length : {MaxCallText + 1, std::size_t(50) * 1024 * 1024}) {
        const std::string huge(length, 'x');
        const VARIANT text = VARIANT::Bstr(huge);
        const VARIANT fine = VARIANT::Bstr("#102030");
        const struct
        {
            const char* name;
            const char* method;
            std::vector<VARIANT> args;
        } cases[] = {
            {"GoToUrl", "GoToUrl", {VARIANT::Bstr("kvnp://srv/" + huge)}},
            {"AddToolbar src",
             "AddToolbar",
             {VARIANT::Bstr("http://p/" + huge), VARIANT::Bstr(""), VARIANT::Bstr(""),
              VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)}},
            {"AddToolbar user",
             "AddToolbar",
             {VARIANT::Bstr("http://p/t.kvdc"), VARIANT::Bstr(""), text, VARIANT::Bstr("http"),
              VARIANT::Bstr(""), VARIANT::I4(0)}},
            {"SetColorsSet background", "SetColorsSet", {text, fine, fine}},
            {"SetColorsSet third", "SetColorsSet", {fine, fine, text}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            // A std::list leaves its elements where they are when it grows. The controls keep
            // references to their logs, which a growing vector would break.
            ControlLog& log = logs.emplace_back();
            const ComPtr<TestCtrl> control = make(log);
            call(control.get(), "Connect");
            // Cleared after Connect, so an entry found below could come only from the refused
            // call.
            log.records.clear();
            log.downloads.clear();
            VARIANT result;
            EXPECT_EQ(DispCallMethod(control.get(), id_of(control.get(), c.method), c.args, &result),
                      E_INVALIDARG);
            EXPECT_TRUE(log.records.empty());
            EXPECT_TRUE(log.downloads.empty());
            EXPECT_TRUE(log.opened.empty());
            // White is what the window's creation gave. In the case with the long third argument
            // the background is a good #102030 and would have become 0x302010, so the lengths are
            // checked before any argument is applied.
            EXPECT_EQ(control->GetColourSet().background, 0xFFFFFF) << "unchanged";
        }
    }
    // At the bound a text is taken.
    ControlLog& log = logs.emplace_back();
    const ComPtr<TestCtrl> control = make(log);
    const std::string url = "kvnp://srv/" + std::string(MaxCallText - 11, 'x');
    ASSERT_EQ(url.size(), MaxCallText);
    call(control.get(), "GoToUrl", {VARIANT::Bstr(url)});
    EXPECT_EQ(log.opened, std::vector<std::string>{url});
}

TEST_F(CSitewalkerCtrlTest, AHugeNameLookupIsRefusedWithoutTouchingTheIds)
{
    ControlLog log;
    const ComPtr<TestCtrl> control = make(log, false);
    const struct
    {
        const char* what;
        std::size_t count;
    } cases[] = {{"a million", 1000000}, {"one over", MaxCallNames + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<const char*> names(c.count, "GoToUrl");
        // Filled with 7 beforehand, so any write into the array would show, even a few ids stored
        // before the refusal.
        std::vector<DISPID> ids(c.count, 7);
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names.data(), static_cast<unsigned>(c.count),
                                         LOCALE_USER_DEFAULT, ids.data()),
                  E_INVALIDARG);
        // The full count still holds 7: the request is refused by its size before the first name
        // is looked up.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 7), std::ptrdiff_t(c.count));
    }
    // A lookup of the member alone is answered.
    const char* name = "GoToUrl";
    DISPID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, CSitewalkerCtrl::id_GoToUrl);
}
