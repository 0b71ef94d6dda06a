// Where the control opens an atom's page: the host's navigation callback with the whole URL, the
// browser of its container (through the client site, or the site the manager hands out) with
// long URLs posted, and a browser application of its own, found by its ProgID, that shows the
// portal's frame-set page. Callback and browsers are recording fakes registered in-process.
#include "ControlHostKit.h"

#include <support/ComObjectKit.h>
#include <support/PlatformFixture.h>

#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/SitewalkerIds.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/ctrl/CSitewalkerCtrl.h>

#include <com/Com.h>
#include <com/IServiceProvider.h>
#include <com/WebBrowser.h>

#include <platform/RegKey.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace control_host;

namespace {

// The tests own a log and the RecordingBrowser writes into it through a reference, so the log is
// declared before the site, factory or control that may hold such a browser and goes after them.
struct BrowserLog
{
    std::vector<std::string> urls; // url | target | post data
};

// The control reaches this browser through the Navigate method of its interface. The object is
// built with an empty table of dispatch names, and a call by id is answered with
// DISP_E_MEMBERNOTFOUND.
class RecordingBrowser final : public DispatchObject<IWebBrowserApp>
{
public:
    explicit RecordingBrowser(BrowserLog& log) : DispatchObject({}), log(log) {}
    HRESULT Navigate(const char* url, VARIANT*, VARIANT* target, VARIANT* post, VARIANT*) override
    {
        const std::vector<std::uint8_t>& bytes = post->byteArray();
        log.urls.push_back(std::string(url) + "|" + target->bstrVal() + "|" +
                           std::string(bytes.begin(), bytes.end()));
        return S_OK;
    }

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    BrowserLog& log;
};

// A site, or a browser application, that offers a browser as a service.
class BrowserHolder final : public TestComObject<BrowserHolder, IControlSite, IServiceProvider>
{
    // The destructor is private, so that nobody deletes the counted object directly; the base
    // needs this access to end it.
    friend TestComObject;

public:
    BrowserHolder(QWidget* parent, BrowserLog& log)
        : parent(parent), browser(new RecordingBrowser(log))
    {
    }
    QWidget* GetParentWidget() override { return parent; }
    // The same browser is handed out at every request, with a reference for the caller taken by
    // QueryInterface. For another service the out pointer is cleared, as COM expects of a failing
    // query.
    HRESULT QueryService(const GUID& service, const IID& riid, void** out) override
    {
        if (service == SID_SWebBrowserApp)
            return browser->QueryInterface(riid, out);
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    ~BrowserHolder() = default;
    QWidget* parent;
    ComPtr<RecordingBrowser> browser;
};

// The host's manager, which hands out a site when asked for it.
class SiteManager final : public DispatchObject<IDispatch>
{
public:
    explicit SiteManager(IUnknown* site) : DispatchObject({{"GetClientSiteX", 1}}), site(site) {}

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT& result) override
    {
        // The site travels as a plain IUnknown, so the control has to query it for the interface
        // it needs.
        result = VARIANT::Unknown(site.get());
        return S_OK;
    }

private:
    ComPtr<IUnknown> site;
};

class TestCtrl final : public CSitewalkerCtrl
{
public:
    std::vector<std::int16_t> errors;
    // Nothing is fetched although Connect succeeds, so no toolbar definition arrives by itself;
    // make() hands the toolbar its header instead.
    HRESULT StartDownload(std::string&, std::unique_ptr<UrlNotification>) override { return S_OK; }

protected:
    void ShowError(std::int16_t code, const std::string&, long) override { errors.push_back(code); }
};

const CLSID callback_class = make_guid("6B3C1D7E-2F40-4A51-9C62-7D8E9FA0B1C2");
const CLSID browser_class = make_guid("1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9");

// The tests end the control's window themselves before the fixture deletes the parent widget, and
// TearDown then undoes SetUp in reverse order.
class NavigationTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoInitialize();
        parent = std::make_unique<QWidget>();
        parent->resize(200, 100);
    }
    void TearDown() override
    {
        parent.reset();
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    // A connected control whose first toolbar has the server "portal.test:80".
    ComPtr<TestCtrl> make(const std::string& sender, IControlSite* site = nullptr)
    {
        ComPtr<TestCtrl> control(new TestCtrl);
        control->InitNew();
        // The site is set before the window is made, and the sender id and protocol before
        // Connect, because Connect is where the callback for the sender id is looked up.
        if (site)
            control->SetClientSite(site);
        EXPECT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 200, 100), S_OK);
        put(control.get(), "requestSenderCLSID", VARIANT::Bstr(sender));
        put(control.get(), "protocolName", VARIANT::Bstr("https"));
        put(control.get(), "src", VARIANT::Bstr("http://portal.test/t.kvdc"));
        call(control.get(), "Connect");
        WebToolBar* toolbar = control->GetToolbarList()->GetToolbars().front();
        KVDCParser parser;
        KVDCParser::RecordList records;
        ToolbarCreationRecord info;
        // The header is parsed from text, as a downloaded one would be. It gives the toolbar the
        // server that the frame-set test finds again in its URLs.
        parser.Parse("#Version=30000\r\n#URL=portal.test:80\r\n", 0, records, info, true);
        toolbar->TakeHeader(parser);
        return control;
    }

    std::unique_ptr<QWidget> parent;
};

// The class id as the property takes it: without braces.
std::string bare(const CLSID& clsid)
{
    // The text form has 38 characters with its braces; dropping the first and the last leaves the
    // 36 that the property takes.
    const std::string text = StringFromGUID(clsid);
    return text.substr(1, text.size() - 2);
}

// Fills up with 'x' to exactly the given length. The fixed part has 34 characters, or 37 with
// "?q=", and a smaller length would make the unsigned subtraction wrap around.
std::string long_url(std::size_t length, bool query)
{
    std::string url = "http://srv/kvnp$30000/srv/Action/1";
    if (query)
        url += "?q=";
    url += std::string(length - url.size(), 'x');
    return url;
}

TEST_F(NavigationTest, TheHostsCallbackGetsTheWholeUrlHoweverLong)
{
    NavigateLog log;
    // The class is registered before make(), whose Connect already creates the callback object.
    // NavigateTarget then uses that object, hence one object in the log after both calls.
    CallbackClass registered(callback_class, log);
    const ComPtr<TestCtrl> control = make(bare(callback_class));
    const std::string url = long_url(3000, true);
    EXPECT_EQ(control->NavigateTarget(url, "Desktop"), S_OK);
    ASSERT_EQ(log.urls.size(), 1u);
    EXPECT_EQ(log.urls[0], url);
    EXPECT_EQ(log.objects, 1);
    control->DestroyControlWindow();
}

TEST_F(NavigationTest, TheContainersBrowserPostsTheQueryOfLongUrls)
{
    // The cases stand on both sides of the limit. With 2047 characters the URL goes out whole;
    // with 2048 it is cut at the '?', which is dropped, leaving 34 characters of URL and 2013
    // bytes of post data ("q=" and 2011 times 'x'). Without a query there is nothing to post, so
    // even 2048 characters go out whole.
    const struct
    {
        std::size_t length;
        bool query;
        bool posted;
    } cases[] = {{2047, true, false}, {2048, true, true}, {2048, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        BrowserLog log;
        ComPtr<BrowserHolder> site(new BrowserHolder(parent.get(), log));
        const ComPtr<TestCtrl> control = make(bare(CLSID_Sitewalker), site.get());
        const std::string url = long_url(c.length, c.query);
        EXPECT_EQ(control->NavigateTarget(url, ""), S_OK);
        ASSERT_EQ(log.urls.size(), 1u);
        const std::size_t query = url.find('?');
        const std::string want =
            c.posted ? url.substr(0, query) + "||" + url.substr(query + 1) : url + "||";
        EXPECT_EQ(log.urls[0], want);
        EXPECT_TRUE(control->errors.empty()); // the own class id: no callback looked for
        // An open window keeps its control alive beyond the last ComPtr, so it is ended here
        // before the next case makes another control.
        control->DestroyControlWindow();
    }
}

TEST_F(NavigationTest, TheManagersSiteIsAnInterface)
{
    BrowserLog log;
    ComPtr<BrowserHolder> site(new BrowserHolder(parent.get(), log));
    const ComPtr<TestCtrl> control = make(bare(CLSID_Sitewalker));
    // The holder has two COM interfaces, each with its own IUnknown base, so the cast has to
    // choose one. The control was made without a client site, which leaves the manager as the one
    // way to this browser.
    ComPtr<SiteManager> manager(new SiteManager(static_cast<IControlSite*>(site.get())));
    control->SetExternalMgr(manager.get());
    EXPECT_EQ(control->NavigateTarget("http://srv/a", "Desktop"), S_OK);
    EXPECT_EQ(log.urls, std::vector<std::string>{"http://srv/a|Desktop|"});
    control->DestroyControlWindow();
}

TEST_F(NavigationTest, ABrowserOfItsOwnShowsTheFrameSetInTheToolbarsProtocol)
{
    BrowserLog log;
    DWORD cookie = 0;
    // Every creation makes a new holder, all writing to the one log. The local ComPtr gives up its
    // reference on return, so the object lives on by the reference that QueryInterface took for
    // the caller.
    ComPtr<IClassFactory> factory(new ClassFactory([this, &log](const IID& riid, void** out) {
        ComPtr<BrowserHolder> holder(new BrowserHolder(parent.get(), log));
        return holder->QueryInterface(riid, out);
    }));
    ASSERT_EQ(CoRegisterClassObject(browser_class, factory.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    RegKey key;
    // The default value of this key leads from the ProgID to the class id, and the class id leads
    // to the factory registered above. Both steps are needed before the control can create the
    // browser.
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "InternetExplorer.Application\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("", StringFromGUID(browser_class)), ERROR_SUCCESS);
    key.Close();

    const ComPtr<TestCtrl> control = make(bare(CLSID_Sitewalker));
    // The expected page keeps the first path segment ("kvnp$30000", or "a" for "a/b/c"), puts the
    // toolbar's server in as host and again after that segment, and appends the whole original URL
    // behind REALURL. The second case brings no protocol, so its "https" can come only from the
    // protocolName property.
    const struct
    {
        std::string url, frame_set;
    } cases[] = {
        {"https://srv/kvnp$30000/srv/Action/1",
         "https://portal.test:80/kvnp$30000/portal.test:80/Action/20[frameset]?REALURL="
         "https://srv/kvnp$30000/srv/Action/1|Desktop|"},
        {"a/b/c", "https://portal.test:80/a/portal.test:80/Action/20[frameset]?REALURL=a/b/c"
                  "|Desktop|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        log.urls.clear();
        EXPECT_EQ(control->NavigateTarget(c.url, "Desktop"), S_OK);
        EXPECT_EQ(log.urls, std::vector<std::string>{c.frame_set});
    }
    control->DestroyControlWindow();
    // The factory's function refers to the local log and to this fixture, so the class is revoked
    // before they go.
    CoRevokeClassObject(cookie);
}

TEST_F(NavigationTest, WithoutAnyBrowserTheNavigationFails)
{
    const ComPtr<TestCtrl> control = make(bare(CLSID_Sitewalker));
    // There is no callback, no site, no manager and no registered ProgID here, so every way to a
    // browser is closed.
    EXPECT_TRUE(FAILED(control->NavigateTarget("http://srv/a", "Desktop")));
    control->DestroyControlWindow();
    ComPtr<TestCtrl> unconnected(new TestCtrl);
    // A control that was not connected answers 1, which is S_FALSE and no failure code, so
    // FAILED() would not tell it from success.
    EXPECT_EQ(unconnected->NavigateTarget("http://srv/a", "Desktop"), 1);
}

} // namespace
