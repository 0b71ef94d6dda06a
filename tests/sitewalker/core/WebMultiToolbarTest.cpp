// The toolbar list and its toolbars without widgets: definitions arriving in chunks over the
// plug-in core, the toolbars they build and announce, the windows the list asks its control for,
// reloads and failures. The control is a recording fake; its views count what they are told.
#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <com/ComPtr.h>
#include <com/DispatchObject.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string definition_url = "http://portal.test/p/toolbar.kvdc?USERNAME=u1";

std::string read_f1()
{
    std::ifstream in(std::string(SITEWALKER_TEST_DATA) + "/toolbar.kvdc", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct FakeView final : AtomTreeView
{
    int fills = 0;
    int images = 0;
    bool visible = false;
    WebToolBar* shown = nullptr;
    void Fill(WebToolBar& toolbar, bool) override
    {
        ++fills;
        shown = &toolbar;
    }
    std::int32_t AddResourceImage(int) override { return images++; }
    std::int32_t AddImageFile(const std::string&, long) override { return images++; }
    const WebToolBar* ShownToolbar() const override { return shown; }
    void UpdateItem(const WebAtom&, int) override {}
    WebAtom* HitTest(int, int) const override { return nullptr; }
    WebAtom* GetSelectedAtom() const override { return nullptr; }
    void SelectAtom(WebAtom*, int) override {}
    void SetDropHighlight(WebAtom*) override {}
    WebAtom* GetDropHighlight() const override { return nullptr; }
    void SetVisible(bool on) override { visible = on; }
    bool IsVisible() const override { return visible; }
    void DragScrollStep() override {}
};

struct FakeNotice final : ConnectingNotice
{
    std::string text;
    bool visible = false;
    void SetText(const std::string& t) override { text = t; }
    void SetVisible(bool on) override { visible = on; }
};

struct Announcement
{
    std::string name, url;
    long handle;
};

class RecordingControl final : public ToolbarListHost
{
public:
    std::vector<std::string> downloads;
    std::vector<Announcement> announced;
    std::vector<std::string> opened;
    std::vector<FakeView*> views;
    std::vector<FakeNotice*> notices;
    bool has_window = true;

    std::vector<std::string> notes; // the notification texts of the downloads
    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification> note) override
    {
        downloads.push_back(url);
        notes.push_back(note ? note->text : "-");
        return S_OK;
    }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    std::unique_ptr<AtomTreeView> CreateAtomTree() override
    {
        if (!has_window)
            return nullptr;
        auto view = std::make_unique<FakeView>();
        views.push_back(view.get());
        return view;
    }
    std::unique_ptr<ConnectingNotice> CreateConnectingDialog() override
    {
        if (!has_window)
            return nullptr;
        auto notice = std::make_unique<FakeNotice>();
        notices.push_back(notice.get());
        return notice;
    }
    void AnnounceToolbar(const std::string& name, const std::string& url, long handle) override
    {
        announced.push_back({name, url, handle});
    }
    void OpenInFrame(const std::string& url, const std::string& target) override
    {
        opened.push_back(url + " " + target);
    }
    // The component the next CreateComponentWindow hands out; none: it fails.
    ComPtr<IUnknown> component;
    std::vector<std::string> component_windows;
    HRESULT CreateComponentWindow(const CLSID&, const std::string& name, IUnknown** made) override
    {
        component_windows.push_back(name);
        *made = component.get();
        if (!*made)
            return E_FAIL;
        (*made)->AddRef();
        return S_OK;
    }
};

class WebMultiToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPluginHost(nullptr);
        PluginInitialize();
        plugin.record = new PluginInstance;
        list().SetHost(&control);
    }
    void TearDown() override { PluginDestroyInstance(&plugin); }

    WebMultiToolbar& list() { return *plugin.record->toolbars; }

    // A toolbar as the control's AddToolbar makes it: waiting for its definition.
    WebToolBar* add_toolbar(const std::string& url = definition_url)
    {
        ToolbarCreationRecord record;
        record.definition_url = url;
        record.protocol = "http";
        record.user_name = "u1";
        record.login_name = "u1";
        record.login_password = "pw";
        WebToolBar* toolbar = list().CreateToolbar(record, false);
        if (toolbar)
            toolbar->SetLoading(true);
        return toolbar;
    }

    // Delivers the text over the core in chunks of `size` (0: whole) and ends the stream.
    void deliver(DownloadStream& stream, const std::string& text, std::size_t size,
                 std::int16_t reason = NPRES_DONE)
    {
        std::uint16_t type = 0;
        (void)PluginNewStream(&plugin, "application/KVDNComponent", &stream, false, &type);
        if (size == 0)
            size = text.size() ? text.size() : 1;
        for (std::size_t at = 0; at < text.size(); at += size)
            PluginWrite(&plugin, &stream, static_cast<long>(at),
                        std::string_view(text).substr(at, size));
        PluginDestroyStream(&plugin, &stream, reason);
    }

    static std::vector<std::string> names(const WebAtom& folder)
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < folder.GetChildCount(); ++i) {
            const WebAtom* child = folder.GetChild(i);
            out.push_back(child->GetName());
            for (const std::string& below : names(*child))
                out.push_back(child->GetName() + "\\" + below);
        }
        return out;
    }

    PluginHandle plugin;
    RecordingControl control;
};

TEST_F(WebMultiToolbarTest, EachToolbarOfADefinitionIsBuiltOnceWhateverTheChunking)
{
    const std::string f1 = read_f1();
    const std::vector<std::string> first_tree = {
        "Sales",   "Sales\\Orders",   "Sales\\Orders\\Sales Orders", "Sales\\Orders\\Quotes",
        "Reports", "Reports\\Revenue"};
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        TearDown();
        control = RecordingControl{};
        SetUp();
        WebToolBar* requester = add_toolbar();
        DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
        deliver(stream, f1, size);

        ASSERT_EQ(list().GetToolbars().size(), 2u);
        WebToolBar* second = list().GetToolbars()[1];
        EXPECT_EQ(second->GetName(), "Second");
        ASSERT_EQ(control.views.size(), 2u);
        EXPECT_EQ(control.views[0]->fills, 1);
        EXPECT_EQ(control.views[1]->fills, 1);
        EXPECT_FALSE(requester->IsLoading());
        EXPECT_EQ(requester->GetServerUrl(), "portal.test:8080");
        EXPECT_EQ(second->GetServerUrl(), "portal.test:8080");
        EXPECT_EQ(names(*requester), first_tree);
        EXPECT_EQ(names(*second), std::vector<std::string>{"Other"});
        // The requester under its own name, the toolbar of the end line under its name.
        ASSERT_EQ(control.announced.size(), 2u);
        EXPECT_EQ(control.announced[0].name, "");
        EXPECT_EQ(control.announced[0].handle, WebMultiToolbar::HandleOf(*requester));
        EXPECT_EQ(control.announced[1].name, "Second");
        EXPECT_EQ(control.announced[1].handle, WebMultiToolbar::HandleOf(*second));
        EXPECT_EQ(control.announced[1].url, definition_url);
    }
}

TEST_F(WebMultiToolbarTest, NothingIsBuiltBeforeTheEndLineOrTheStreamsEnd)
{
    const std::string f1 = read_f1();
    add_toolbar();
    DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
    std::uint16_t type = 0;
    (void)PluginNewStream(&plugin, "application/KVDNComponent", &stream, false, &type);
    const std::size_t end_line = f1.find("@\t@");
    PluginWrite(&plugin, &stream, 0, std::string_view(f1).substr(0, end_line));
    EXPECT_EQ(control.views[0]->fills, 0);
    PluginWrite(&plugin, &stream, static_cast<long>(end_line),
                std::string_view(f1).substr(end_line));
    EXPECT_EQ(control.views[0]->fills, 1);
    ASSERT_EQ(control.views.size(), 2u);
    EXPECT_EQ(control.views[1]->fills, 0); // its last line may still grow
    PluginDestroyStream(&plugin, &stream, NPRES_DONE);
    EXPECT_EQ(control.views[1]->fills, 1);
}

TEST_F(WebMultiToolbarTest, TwoToolbarsOfOneSourceFillFromTheirOwnDownloads)
{
    const std::string f1 = read_f1();
    const std::string url = "http://portal.test/p/one.kvdc";
    const std::string text = f1.substr(0, f1.find("@\t@"));
    WebToolBar* first = add_toolbar(url);
    WebToolBar* second = add_toolbar(url);
    DownloadStream a{url, nullptr, NP_NORMAL, {}}, b{url, nullptr, NP_NORMAL, {}};
    std::uint16_t type = 0;
    (void)PluginNewStream(&plugin, "application/KVDNComponent", &a, false, &type);
    (void)PluginNewStream(&plugin, "application/KVDNComponent", &b, false, &type);
    // Side by side, cut at different places.
    for (std::size_t at = 0; at < text.size(); at += 5) {
        PluginWrite(&plugin, &a, static_cast<long>(at), std::string_view(text).substr(at, 5));
        if (at % 2 == 0)
            PluginWrite(&plugin, &b, static_cast<long>(at), std::string_view(text).substr(at, 10));
    }
    PluginDestroyStream(&plugin, &a, NPRES_DONE);
    PluginDestroyStream(&plugin, &b, NPRES_DONE);
    EXPECT_FALSE(first->IsLoading());
    EXPECT_FALSE(second->IsLoading());
    EXPECT_EQ(names(*first).size(), 6u);
    EXPECT_EQ(names(*second).size(), 6u);
    EXPECT_EQ(list().GetToolbars().size(), 2u);
}

TEST_F(WebMultiToolbarTest, ADefinitionNoToolbarAskedForBuildsAndMakesNothing)
{
    add_toolbar();
    DownloadStream stream{"http://portal.test/p/other.kvdc", nullptr, NP_NORMAL, {}};
    deliver(stream, read_f1(), 7);
    EXPECT_EQ(list().GetToolbars().size(), 1u);
    EXPECT_TRUE(control.announced.empty());
    EXPECT_EQ(control.views[0]->fills, 0);
}

TEST_F(WebMultiToolbarTest, AFailedDefinitionSaysSoAndARefreshTriesAgain)
{
    const struct
    {
        const char* name;
        std::string body;
        std::int16_t reason;
    } cases[] = {
        {"broken off", read_f1().substr(0, 40), NPRES_NETWORK_ERR},
        {"not found page", "<html><body>404 Not Found</body></html>", NPRES_DONE},
        {"empty", "", NPRES_DONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        control = RecordingControl{};
        SetUp();
        WebToolBar* toolbar = add_toolbar();
        DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
        deliver(stream, c.body, 0, c.reason);
        EXPECT_EQ(control.notices[0]->text, WebToolBar::LoadFailedText);
        EXPECT_TRUE(control.notices[0]->visible);
        EXPECT_FALSE(control.views[0]->visible);

        list().ReloadToolbar(toolbar->GetDefinitionUrl());
        ASSERT_EQ(control.downloads.size(), 1u);
        EXPECT_EQ(control.notices[0]->text, WebToolBar::ConnectingText);
        DownloadStream again{control.downloads[0], nullptr, NP_NORMAL, {}};
        deliver(again, read_f1(), 0);
        EXPECT_FALSE(toolbar->IsLoading());
        EXPECT_TRUE(control.views[0]->visible);
        EXPECT_FALSE(control.notices[0]->visible);
    }
}

TEST_F(WebMultiToolbarTest, ReloadsAskNotForANewDesktopAndKeepTheToolbars)
{
    const struct
    {
        std::string url, request;
    } cases[] = {
        {"http://p/t.kvdc", "http://p/t.kvdc?NEW_DESKTOP=NO"},
        {"http://p/t.kvdc?a=1", "http://p/t.kvdc?NEW_DESKTOP=NO&a=1"},
        {"http://p/t.kvdc?NEW_DESKTOP=NO&USERNAME=u1",
         "http://p/t.kvdc?NEW_DESKTOP=NO&USERNAME=u1"},
        {"http://p/x?y/t.kvdc", "http://p/x?y/t.kvdc?NEW_DESKTOP=NO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        TearDown();
        control = RecordingControl{};
        SetUp();
        WebToolBar* toolbar = add_toolbar(c.url);
        list().ReloadToolbar(c.url);
        const std::string with_user = c.request.find("USERNAME") == std::string::npos
                                          ? c.request + "&USERNAME=u1"
                                          : c.request;
        ASSERT_EQ(control.downloads.size(), 1u);
        EXPECT_EQ(control.downloads[0], with_user);
        EXPECT_EQ(toolbar->GetDefinitionUrl(), c.request);
    }
}

TEST_F(WebMultiToolbarTest, RefreshingFillsTheSameToolbarsAndKeepsOpenFolders)
{
    WebToolBar* requester = add_toolbar();
    DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
    deliver(stream, read_f1(), 7);
    WebAtom* sales = requester->GetChild(0);
    sales->AddFlags(WebAtom::FolderOpen);
    const long sales_number = sales->GetNumber();
    list().ReloadToolbar(requester->GetDefinitionUrl());
    ASSERT_EQ(control.downloads.size(), 1u);
    DownloadStream again{control.downloads[0], nullptr, NP_NORMAL, {}};
    deliver(again, read_f1(), 0);
    EXPECT_EQ(list().GetToolbars().size(), 2u);
    EXPECT_EQ(control.views[0]->fills, 2);
    EXPECT_EQ(control.views[1]->fills, 2);
    WebAtom* new_sales = requester->GetChild(0);
    ASSERT_NE(new_sales, nullptr);
    EXPECT_TRUE(new_sales->HasFlags(WebAtom::FolderOpen));
    EXPECT_EQ(WebAtom::FromNumber(sales_number), nullptr);
}

TEST_F(WebMultiToolbarTest, WindowsByLookTypeAndTheActiveToolbar)
{
    const struct
    {
        std::int16_t look;
        std::size_t views;
    } cases[] = {{10, 3}, {15, 1}, {20, 1}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        TearDown();
        control = RecordingControl{};
        SetUp();
        list().SetLookType(c.look);
        WebToolBar* a = add_toolbar("http://p/a.kvdc");
        WebToolBar* b = add_toolbar("http://p/b.kvdc");
        WebToolBar* third = add_toolbar("http://p/c.kvdc");
        EXPECT_EQ(control.views.size(), c.views);
        EXPECT_EQ(control.notices.size(), c.views);
        EXPECT_EQ(list().TreeViewCount(), c.views);
        if (c.look == 7) {
            // A look without windows makes no toolbar at all.
            EXPECT_EQ(a, nullptr);
            EXPECT_EQ(b, nullptr);
            EXPECT_EQ(third, nullptr);
            EXPECT_TRUE(list().GetToolbars().empty());
            continue;
        }
        if (c.look == 15) {
            EXPECT_EQ(a->GetTreeView(), third->GetTreeView());
        }
        EXPECT_EQ(list().GetActiveToolbar(), a);
        EXPECT_FALSE(b->IsActive());
        list().ActivateToolbar(b);
        EXPECT_EQ(list().GetActiveToolbar(), b);
        EXPECT_FALSE(a->IsActive());
        if (c.views) {
            EXPECT_TRUE(static_cast<FakeNotice*>(b->GetNotice())->visible); // b still loads
        }
    }
}

TEST_F(WebMultiToolbarTest, UnsupportedVersionsOpenTheLocationInsteadOfAnnouncing)
{
    const struct
    {
        const char* version;
        bool supported;
        const char* location;
    } cases[] = {
        {"0", true, "http://portal.test/old"},       {"300FF", true, "http://portal.test/old"},
        {"30000", true, "http://portal.test/old"},   {"40000", false, "http://portal.test/old"},
        {"30100", false, "HTTPS://portal.test/old"}, {"40000", false, "file:///etc/passwd"},
        {"40000", false, "javascript:alert(1)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.location);
        TearDown();
        control = RecordingControl{};
        SetUp();
        WebToolBar* toolbar = add_toolbar();
        toolbar->SetTarget("Desktop");
        const std::string text = std::string("#Version=") + c.version +
                                 "\r\n#Location=" + c.location +
                                 "\r\n#View=1\r\n#FULL=1\r\n#URL=portal.test:8080\r\n@Top\r\n";
        const bool web = std::string_view(c.location).substr(0, 4) != "file" &&
                         std::string_view(c.location).substr(0, 4) != "java";
        DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
        deliver(stream, text, 3);
        EXPECT_EQ(toolbar->IsSupportedVersion(), c.supported);
        EXPECT_EQ(control.announced.size(), c.supported ? 1u : 0u);
        const std::vector<std::string> opened{std::string(c.location) + " Desktop"};
        EXPECT_EQ(control.opened, c.supported || !web ? std::vector<std::string>{} : opened);
    }
}

TEST_F(WebMultiToolbarTest, TheLoginStaysInMemoryAndOutOfEveryUrl)
{
    WebToolBar* requester = add_toolbar();
    DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
    deliver(stream, read_f1(), 0);
    list().ReloadToolbar(requester->GetDefinitionUrl());
    ASSERT_EQ(list().GetToolbars().size(), 2u);
    EXPECT_EQ(list().GetToolbars()[1]->GetLoginPassword(), "pw");
    for (const Announcement& a : control.announced)
        EXPECT_EQ(a.url.find("pw"), std::string::npos) << a.url;
    for (const std::string& url : control.downloads)
        EXPECT_EQ(url.find("pw"), std::string::npos) << url;
    for (const WebToolBar* toolbar : list().GetToolbars())
        EXPECT_EQ(toolbar->GetDefinitionUrl().find('@'), std::string::npos);
}

} // namespace

namespace {

// Atoms of a toolbar of the list, executed as the tree, CallComponent and routed links do.
class AtomExecutionTest : public WebMultiToolbarTest
{
protected:
    WebToolBar* toolbar_with(const char* protocol, const char* user, std::string_view header)
    {
        ToolbarCreationRecord record;
        record.definition_url = "http://portal.test/p/t.kvdc";
        record.target = "Desktop";
        record.protocol = protocol;
        record.user_name = user;
        record.login_name = "u1";
        record.login_password = "pw";
        WebToolBar* toolbar = list().CreateToolbar(record, false);
        KVDCParser parser;
        KVDCParser::RecordList records;
        ToolbarCreationRecord info;
        parser.Parse(header, 0, records, info, true);
        toolbar->TakeHeader(parser);
        return toolbar;
    }
    WebAtom* atom_of(WebToolBar& toolbar, const char* type_path, const char* parameters,
                     const char* server = "srv")
    {
        AtomRecord record;
        record.name = "A";
        record.server = server;
        record.type_path = type_path;
        record.parameters = parameters;
        WebAtom* atom = toolbar.CreateAtom(record);
        EXPECT_NE(atom, nullptr) << type_path;
        if (atom)
            toolbar.AttachAtoms({atom});
        return atom;
    }
};

constexpr std::string_view version_30000 = "#Version=30000\r\n#URL=srv\r\n";

TEST_F(AtomExecutionTest, AClickOpensTheServerUrlInTheTargetFrame)
{
    const struct
    {
        const char* protocol;
        const char* user;
        const char* server;
        const char* type_path;
        const char* parameters;
        std::string opened;
    } cases[] = {
        {"http", "", "srv", "srv/Action/Orders", "", "http://srv/kvnp$30000/srv/Action/Orders"},
        {"https", "", "gate/fwd", "srv/Action/Orders", "",
         "https://gate/srv/kvnp$30000/srv/Action/Orders"},
        {"http", "", "srv", "srv/Action/O", "A=1&PASS_PARAMS&B=2",
         "http://srv/kvnp$30000/srv/Action/O?A=1&B=2"},
        {"http", "", "srv", "srv/Action/O", "PASS_PARAMS&e=a@b",
         "http://srv/kvnp$30000/srv/Action/O?e=a@b"},
        {"http", "", "srv", "srv/Action/O", "x@y=1", "http://srv/kvnp$30000/srv/Action/O?y=1"},
        {"http", "u1", "srv", "srv/Action/O", "", "http://srv/kvnp$30000/srv/Action/O?USERNAME=u1"},
        {"http", "john doe&x", "srv", "srv/Action/O", "x@y=1",
         "http://srv/kvnp$30000/srv/Action/O?y=1&USERNAME=john%20doe%26x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        control.opened.clear();
        WebToolBar* toolbar = toolbar_with(c.protocol, c.user, version_30000);
        WebAtom* atom = atom_of(*toolbar, c.type_path, c.parameters, c.server);
        EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));
        // The login stays with the toolbar: no URL carries it.
        EXPECT_EQ(control.opened, std::vector<std::string>{c.opened + " Desktop"});
    }
    EXPECT_TRUE(control.downloads.empty());
}

TEST_F(AtomExecutionTest, ServerActionsAndRoutedRequestsGoWhereTheyBelong)
{
    WebToolBar* toolbar = toolbar_with("http", "", version_30000);
    WebAtom* action = atom_of(*toolbar, "srv/ExternalAction[Tevo]/5", "");
    action->Execute(nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(control.opened.empty());
    EXPECT_EQ(control.downloads,
              std::vector<std::string>{"http://srv/kvnp$30000/srv/ExternalAction[Tevo]/5"});

    const struct
    {
        const char* what;
        bool folder;
        const char* parameters;
        const char* rest;
        std::int8_t mode;
        bool opens;
    } cases[] = {
        {"plain atom without a manager", false, "", "p=1", -1, true},
        {"plain atom with a manager", false, "", "p=1", 1, false},
        {"folder", true, "", "p=1", -1, false},
        {"folder that behaves as an atom", true, "ATOM_BEHAVE=1", "p=1", -1, true},
        {"folder asked to show the result", true, "", "p=1&SHOW_RES", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        control.opened.clear();
        control.downloads.clear();
        WebAtom* atom = atom_of(*toolbar, c.folder ? "srv/Folder/f" : "srv/Action/a", c.parameters);
        atom->Execute("kvnp://x", c.rest, c.mode, nullptr);
        const std::string url = std::string("http://srv/kvnp$30000/") +
                                (c.folder ? "srv/Folder/f" : "srv/Action/a") + "<" + c.rest;
        ASSERT_EQ(control.opened.size(), c.opens ? 1u : 0u);
        ASSERT_EQ(control.downloads.size(), c.opens ? 0u : 1u);
        const std::string sent = c.opens ? control.opened[0] : control.downloads[0];
        EXPECT_EQ(sent.substr(0, url.size()), url);
    }
    control.opened.clear();
    control.downloads.clear();
    WebAtom* atom = atom_of(*toolbar, "srv/Action/a", "");
    atom->SetExtraQuery("q=1");
    atom->Execute("kvnp://x", "a?b", -1, nullptr);
    EXPECT_EQ(control.opened,
              std::vector<std::string>{"http://srv/kvnp$30000/srv/Action/a<a?b&q=1 Desktop"});
    atom->Execute("kvnp://x", nullptr, -1, nullptr); // a URL without a rest does nothing
    EXPECT_EQ(control.opened.size(), 1u);
}

} // namespace

namespace {

TEST_F(AtomExecutionTest, NewFoldersAndRenamesAreAskedForAndReloadTheToolbar)
{
    WebToolBar* toolbar = toolbar_with("http", "u1", version_30000);
    WebAtom* folder = atom_of(*toolbar, "srv/Folder/f", "");
    WebAtom* plain = atom_of(*toolbar, "srv/Action/a", "");
    toolbar->CreateFolder(*plain, "X"); // no folder: nothing
    EXPECT_TRUE(control.downloads.empty());
    toolbar->CreateFolder(*folder, "New Folder");
    toolbar->RenameAtom(*plain, "Sold 50%");
    EXPECT_EQ(control.downloads,
              (std::vector<std::string>{
                  "http://srv/kvnp$30000/srv/Folder/f?Button=MAKE_FOLDER&Name=New%20Folder"
                  "&USERNAME=u1",
                  "http://srv/kvnp$30000/srv/Action/a?Button=RENAME_ATOM&Name=Sold%2050%"
                  "&USERNAME=u1"}));
    ASSERT_EQ(control.notes.size(), 2u);
    EXPECT_EQ(control.notes[0], toolbar->GetDefinitionUrl());

    // The answer's first data reloads the toolbar's definition.
    UrlNotification note{control.notes[0], nullptr};
    control.downloads.clear();
    PluginUrlNotify(&plugin, "http://srv/x", 0, &note);
    EXPECT_EQ(control.downloads,
              std::vector<std::string>{"http://portal.test/p/t.kvdc?NEW_DESKTOP=NO&USERNAME=u1"});
}

TEST_F(AtomExecutionTest, LinksOfTheControlsSchemeOpenAtomsOrPortalPaths)
{
    WebToolBar* plain = toolbar_with("http", "", version_30000);
    WebAtom* routed_owner = atom_of(*plain, "a/Action/x", "", "other:81");
    const struct
    {
        const char* what;
        const char* protocol;
        const char* url;
        bool taken;
        std::vector<std::string> opened;
    } cases[] = {
        {"no link", "http", "http://srv/a", false, {}},
        {"portal path",
         "http",
         "kvnp://srv/Action/7",
         true,
         {"http://srv/kvnp$30000/srv/Action/7 Desktop"}},
        {"path routed through the atom's server",
         "http",
         "kvnp://a/Action/x<b/y",
         true,
         {"http://other:81/kvnp$30000/a/Action/x<b/y Desktop"}},
        {"routed path no atom has", "http", "kvnp://a/Action/z<b/y", false, {}},
        {"not routed: the same host",
         "http",
         "kvnp://a/q<a/y",
         true,
         {"http://a/kvnp$30000/a/q<a/y Desktop"}},
        {"https with the fixed version",
         "https",
         "https://gate/kvnp$30000/srv/Action/7",
         true,
         {"https://srv/kvnp$30000/srv/Action/7 Desktop"}},
        {"http ignores the fixed version",
         "http",
         "http://gate/kvnp$30000/srv/Action/7",
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        control.opened.clear();
        WebToolBar* toolbar = plain;
        if (std::string_view(c.protocol) == "https") {
            toolbar = toolbar_with("https", "", version_30000);
            toolbar->AttachAtoms({});
        }
        EXPECT_EQ(toolbar->HandleUrl(c.url, nullptr, nullptr), c.taken);
        EXPECT_EQ(control.opened, c.opened);
    }
    (void)routed_owner;

    // With an atom: the atom runs the routed request; a toolbar without version takes nothing.
    control.opened.clear();
    WebAtom* atom = atom_of(*plain, "srv/Action/a", "");
    EXPECT_TRUE(plain->HandleUrl("kvnp://p=1", atom, nullptr));
    EXPECT_EQ(control.opened,
              std::vector<std::string>{"http://srv/kvnp$30000/srv/Action/a<p=1 Desktop"});
    WebToolBar* unversioned = toolbar_with("http", "", "#Version=0\r\n#URL=srv\r\n");
    EXPECT_FALSE(unversioned->HandleUrl("kvnp://srv/Action/7", nullptr, nullptr));
}

TEST_F(AtomExecutionTest, NoUserNameWhileTheCurrentAtomBelongsToAnotherServer)
{
    WebToolBar* toolbar = toolbar_with("http", "u1", version_30000);
    WebAtom* own = atom_of(*toolbar, "srv/Action/a", "", "srv");
    WebAtom* foreign = atom_of(*toolbar, "srv/Action/b", "", "elsewhere");
    const struct
    {
        WebAtom* current;
        std::string want;
    } cases[] = {
        {nullptr, "http://x?USERNAME=u1"}, {own, "http://x?USERNAME=u1"}, {foreign, "http://x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        toolbar->SetCurrentAtom(c.current);
        std::string url = "http://x";
        toolbar->AppendUserName(url);
        EXPECT_EQ(url, c.want);
    }
}

} // namespace

namespace {

// A component that records the calls it gets by name.
class RecordingComponent final : public DispatchObject<IDispatch>
{
public:
    explicit RecordingComponent(std::vector<std::string>& calls)
        : DispatchObject({{"SetContainer", 1}, {"Title", 2}, {"Go", 3}, {"Other", 4}}), calls(calls)
    {
    }

protected:
    HRESULT Call(DISPID member, WORD, std::vector<VARIANT>& args, VARIANT&) override
    {
        static const char* const names[] = {"", "SetContainer", "Title", "Go", "Other"};
        std::string call = names[member];
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (const VARIANT& arg : args)
            call += " " + (arg.vt() == VT_BSTR ? std::string(arg.bstrVal()) : "(dispatch)");
#pragma GCC diagnostic pop
        calls.push_back(call);
        return S_OK;
    }

private:
    std::vector<std::string>& calls;
};

TEST_F(WebMultiToolbarTest, ComponentToolbarsHostTheirComponentAndCallItByName)
{
    std::vector<std::string> calls;
    control.component = ComPtr<IUnknown>(new RecordingComponent(calls));
    const std::string id = "{1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9}";
    WebToolBar* toolbar = list().CreateComponentToolbar(
        id,
        "<param name='Title' value='T 1'> <param name='ActivateMethod' value='Other'>"
        "<param name='activatemethod' value='Go'><param name='Unknown' value='x'>",
        nullptr);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(control.component_windows, std::vector<std::string>{id});
    EXPECT_EQ(calls, (std::vector<std::string>{"SetContainer (dispatch)", "Title T 1", "Go"}));
    EXPECT_TRUE(toolbar->IsActive());
    EXPECT_EQ(toolbar->GetComponent(), control.component.get());

    EXPECT_EQ(list().CreateComponentToolbar("not an id", "", nullptr), nullptr);
    control.component = ComPtr<IUnknown>();
    EXPECT_EQ(list().CreateComponentToolbar(id, "", nullptr), nullptr);
    EXPECT_EQ(list().GetToolbars().size(), 2u); // the toolbar stays, without its component
    list().SetLookType(15);
    EXPECT_EQ(list().CreateComponentToolbar(id, "", nullptr), nullptr);
}

} // namespace
