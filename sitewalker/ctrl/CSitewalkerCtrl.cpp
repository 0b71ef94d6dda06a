#include "CSitewalkerCtrl.h"

#include "ControlStrings.h"
#include "DispatchArguments.h"

#include <sitewalker/core/AtomRecord.h>
#include <sitewalker/core/ComHelpers.h>
#include <sitewalker/core/CursorDescriptor.h>
#include <sitewalker/core/DownloadTransport.h>
#include <sitewalker/core/SitewalkerIds.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/UrlHelpers.h>
#include <sitewalker/core/WebAction.h>
#include <sitewalker/core/WebAtom.h>
#include <sitewalker/core/WebAtomFactory.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/net/DownloadList.h>
#include <sitewalker/ui/AtomMenuTracking.h>
#include <sitewalker/ui/CDropTarget.h>
#include <sitewalker/ui/CMsgDlg.h>
#include <sitewalker/ui/CTbTreeCtrl.h>
#include <sitewalker/ui/ErrorBox.h>
#include <sitewalker/ui/QuestionBox.h>

#include <com/ComApi.h>
#include <com/Registration.h>

#include <QApplication>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// The control's window: a plain child widget that tells the control when it is resized and when
// it dies, also when its parent takes it along.
class SitewalkerWindow final : public QWidget
{
public:
    SitewalkerWindow(CSitewalkerCtrl* control, QWidget* parent) : QWidget(parent), control(control)
    {
    }
    ~SitewalkerWindow() override
    {
        if (CSitewalkerCtrl* owner = std::exchange(control, nullptr))
            owner->WindowDestroyed();
    }
    // The control ends the window itself: no call back.
    void Detach() { control = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (control)
            control->OnSize();
    }

private:
    CSitewalkerCtrl* control; // not owned; null once detached
};

using dispatch_arguments::bounded_text_argument;
using dispatch_arguments::dispatch_argument;
using dispatch_arguments::number_argument;
using dispatch_arguments::text_argument;

namespace {

int instance_count = 0;

QWidget* widget_of(WindowHandle handle)
{
    return reinterpret_cast<QWidget*>(handle);
}

// The window system as the plug-in core sees it: the controls' widgets.
class ControlPluginHost final : public PluginHost
{
public:
    WindowHandle ParentOf(WindowHandle window) const override
    {
        QWidget* widget = widget_of(window);
        return widget ? reinterpret_cast<WindowHandle>(widget->parentWidget()) : 0;
    }
    WindowHandle ActiveWindow() const override
    {
        return reinterpret_cast<WindowHandle>(QApplication::activeWindow());
    }
    std::uintptr_t CurrentThread() const override
    {
        static thread_local char marker;
        return reinterpret_cast<std::uintptr_t>(&marker);
    }
    void ShowError(WindowHandle window, std::int16_t code) override
    {
        ShowSitewalkerError(widget_of(window), code, MB_ICONSTOP);
    }
};

ControlPluginHost plugin_host;

std::string cut(const std::string& text, std::size_t width)
{
    return text.substr(0, width);
}

// The user name and password of a URL's authority ("scheme://name:password@host/..."), taken
// out of the URL. False, and the URL unchanged, when it carries none.
bool take_credentials(std::string& url, std::string& name, std::string& password)
{
    const std::size_t start = url.find("//");
    if (start == std::string::npos)
        return false;
    const std::size_t from = start + 2;
    const std::size_t end = url.find_first_of("/?#", from);
    const std::size_t authority_end = end == std::string::npos ? url.size() : end;
    const std::size_t at = url.rfind('@', authority_end == 0 ? 0 : authority_end - 1);
    if (at == std::string::npos || at < from)
        return false;
    const std::string user_info = url.substr(from, at - from);
    const std::size_t colon = user_info.find(':');
    // A URL carries its login percent-encoded: the login itself is the decoded text, once.
    (void)PercentDecode(user_info.substr(0, colon), name, user_info.size() + 1);
    if (colon == std::string::npos)
        password.clear();
    else
        (void)PercentDecode(user_info.substr(colon + 1), password, user_info.size() + 1);
    url.erase(from, at + 1 - from);
    return true;
}

} // namespace

CSitewalkerCtrl::CSitewalkerCtrl() : DispatchObject(MemberNames()), request_sender(CLSID_Sitewalker)
{
    ApplyDefaults();
}

CSitewalkerCtrl::~CSitewalkerCtrl()
{
    if (window) {
        // The last reference went while the window still lived: end it as its parent would,
        // but without calling back into a dying control.
        SitewalkerWindow* dying = std::exchange(window, nullptr);
        dying->Detach();
        OnDestroy();
        delete dying;
    }
    if (navigator)
        ReleaseConnections();
}

HRESULT CSitewalkerCtrl::QueryInterface(const IID& riid, void** out)
{
    if (riid == IID_IHostedControl)
        return answer_query(out, static_cast<IHostedControl*>(this));
    return DispatchObject::QueryInterface(riid, out);
}

ULONG CSitewalkerCtrl::AddRef()
{
    return DispatchObject::AddRef();
}

ULONG CSitewalkerCtrl::Release()
{
    return DispatchObject::Release();
}

int CSitewalkerCtrl::InstanceCount()
{
    return instance_count;
}

WebMultiToolbar* CSitewalkerCtrl::GetToolbarList() const
{
    return plugin.record ? plugin.record->toolbars.get() : nullptr;
}

std::unique_ptr<WebMultiToolbar> CSitewalkerCtrl::MakeToolbarList()
{
    return std::make_unique<WebMultiToolbar>();
}

void CSitewalkerCtrl::ShowError(std::int16_t code, const std::string& text, long number)
{
    ShowSitewalkerError(window, code, MB_ICONSTOP, text, number);
}

void CSitewalkerCtrl::ShowErrorBox(std::int16_t code, unsigned style, const std::string& text,
                                   long number)
{
    if (style == error_box_stop)
        ShowError(code, text, number);
    else
        ShowSitewalkerError(window, code, style, text, number);
}

void CSitewalkerCtrl::OnServerActions(const std::string& text)
{
    // The box and the linking calls wait for the user and other programs; whatever the host
    // does meanwhile, the control lives until the action is done.
    const ComPtr<CSitewalkerCtrl> keep(this);
    const std::unique_ptr<WebAction> action = WebActionFactory().CreateFromReply(text);
    if (!action) {
        ShowError(-1045);
        return;
    }
    if (!action->Parse(text)) {
        ShowError(-1050);
        return;
    }
    (void)action->Execute(GetToolbarList(), this);
}

// --- the container's side -----------------------------------------------------------------

HRESULT CSitewalkerCtrl::SetClientSite(IControlSite* site)
{
    client_site = ComPtr<IControlSite>(site);
    if (!client_site)
        ReleaseConnections();
    return S_OK;
}

HRESULT CSitewalkerCtrl::CreateControlWindow(QWidget* parent, int x, int y, int width, int height)
{
    if (window || window_ended)
        return E_UNEXPECTED;
    if (!parent)
        return E_INVALIDARG;
    try {
        window = new SitewalkerWindow(this, parent);
        window->setGeometry(x, y, width, height);
        window->show();
        if (!OnCreate()) {
            SitewalkerWindow* failed = std::exchange(window, nullptr);
            failed->Detach();
            delete failed;
            return E_FAIL;
        }
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CSitewalkerCtrl::SetWindowRect(int x, int y, int width, int height)
{
    if (!window)
        return E_UNEXPECTED;
    window->setGeometry(x, y, width, height);
    return S_OK;
}

HRESULT CSitewalkerCtrl::DestroyControlWindow()
{
    if (!window)
        return window_ended ? S_FALSE : E_UNEXPECTED;
    // Ending the window gives up the external lock, which may hold the last reference.
    const ComPtr<IDispatch> keep(this);
    SitewalkerWindow* ending = std::exchange(window, nullptr);
    ending->Detach();
    OnDestroy();
    delete ending;
    return S_OK;
}

QWidget* CSitewalkerCtrl::GetControlWindow()
{
    return window;
}

void CSitewalkerCtrl::WindowDestroyed()
{
    const ComPtr<IDispatch> keep(this);
    window = nullptr;
    OnDestroy();
}

// --- automation -----------------------------------------------------------------------------

HRESULT CSitewalkerCtrl::CallMethod(DISPID member, std::vector<VARIANT>& args, VARIANT& result)
{
    HRESULT hr = S_OK;
    switch (member) {
    case id_GoToUrl: {
        std::string url;
        if (FAILED(hr = bounded_text_argument(args, 0, url)))
            return hr;
        GoToUrl(url);
        return S_OK;
    }
    case id_GetNextDataAsync: {
        std::string cursor;
        std::int32_t records = 0;
        if (FAILED(hr = text_argument(args, 0, cursor)) ||
            FAILED(hr = number_argument(args, 1, records)))
            return hr;
        GetNextDataAsync(cursor, records);
        return S_OK;
    }
    case id_RedirectURL: {
        std::string url;
        std::int16_t kind = 0;
        if (FAILED(hr = text_argument(args, 0, url)) || FAILED(hr = number_argument(args, 1, kind)))
            return hr;
        // An SCODE result travels as a number.
        result = VARIANT::I4(RedirectURL(url, kind));
        return S_OK;
    }
    case id_Connect:
        Connect();
        return S_OK;
    case id_AddToolbar: {
        std::string texts[5];
        std::int32_t toolbar_version = 0;
        for (std::size_t i = 0; i < 5; ++i)
            if (FAILED(hr = bounded_text_argument(args, i, texts[i])))
                return hr;
        if (FAILED(hr = number_argument(args, 5, toolbar_version)))
            return hr;
        result = VARIANT::I4(
            AddToolbar(texts[0], texts[1], texts[2], texts[3], texts[4], toolbar_version));
        return S_OK;
    }
    case id_ActivateToolbar: {
        std::int32_t handle = 0;
        if (FAILED(hr = number_argument(args, 0, handle)))
            return hr;
        ActivateToolbar(handle);
        return S_OK;
    }
    case id_SetExternalMgr: {
        IDispatch* manager = nullptr;
        if (FAILED(hr = dispatch_argument(args, 0, manager)))
            return hr;
        SetExternalMgr(manager);
        return S_OK;
    }
    case id_RefreshToolbar: {
        std::string url;
        bool present = false;
        if (FAILED(hr = text_argument(args, 0, url, &present)))
            return hr;
        RefreshToolbar(present ? &url : nullptr);
        return S_OK;
    }
    case id_CallComponent: {
        std::string texts[4];
        IDispatch* destination = nullptr;
        for (std::size_t i = 0; i < 4; ++i)
            if (FAILED(hr = text_argument(args, i, texts[i])))
                return hr;
        if (FAILED(hr = dispatch_argument(args, 4, destination)))
            return hr;
        result = VARIANT::I4(CallComponent(texts[0], texts[1], texts[2], destination));
        return S_OK;
    }
    case id_SetActiveMode: {
        std::int16_t mode = 0;
        if (FAILED(hr = number_argument(args, 0, mode)))
            return hr;
        SetActiveMode(mode);
        return S_OK;
    }
    case id_AddToolbarSpecial: {
        std::string class_id;
        std::string parameters;
        if (FAILED(hr = text_argument(args, 0, class_id)) ||
            FAILED(hr = text_argument(args, 1, parameters)))
            return hr;
        result = VARIANT::I4(AddToolbarSpecial(class_id, parameters));
        return S_OK;
    }
    case id_SetColorsSet: {
        std::string texts[3];
        for (std::size_t i = 0; i < 3; ++i)
            if (FAILED(hr = bounded_text_argument(args, i, texts[i])))
                return hr;
        SetColorsSet(texts[0], texts[1], texts[2]);
        return S_OK;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void CSitewalkerCtrl::GoToUrl(const std::string& url)
{
    PluginOpenUrl(url, plugin_host.CurrentThread());
}

void CSitewalkerCtrl::GetNextDataAsync(const std::string& cursor, std::int32_t records)
{
    // The next block is asked of the atom the cursor's component id names, with the descriptor
    // moved on to a cached block of the records asked for.
    WebMultiToolbar* list = GetToolbarList();
    if (!list)
        return;
    if (cursor.empty()) {
        list->RequestExternalData({}, nullptr);
        return;
    }
    CursorDescriptor descriptor;
    (void)descriptor.ReadTextWithComponent(cursor);
    descriptor.SetUseCache(true);
    descriptor.SetBlockSize(records);
    const std::string key = descriptor.GetComponentId();
    list->RequestExternalData(descriptor.WriteText(), &key);
}

HRESULT CSitewalkerCtrl::RedirectURL(const std::string& url, std::int16_t notify_type)
{
    if (notify_type != 1 && notify_type != 2)
        return E_FAIL;
    WebMultiToolbar* list = GetToolbarList();
    if (!list)
        return E_FAIL;
    return list->RequestRedirect(url, notify_type == 1 ? "ExternalAction" : nullptr) != 0 ? E_FAIL
                                                                                          : S_OK;
}

std::int32_t CSitewalkerCtrl::AddToolbar(const std::string& source, const std::string& frame,
                                         const std::string& user, const std::string& protocol,
                                         const std::string& isapi_path,
                                         std::int32_t toolbar_version)
{
    WebMultiToolbar* list = GetToolbarList();
    if (!list)
        return -1;
    ToolbarCreationRecord record;
    std::string url = source;
    UnscrambleUrlPassword(url);
    // Credentials are the toolbar's login; a definition URL that carried them would hand the
    // password to every log and request that shows the URL.
    take_credentials(url, record.login_name, record.login_password);
    // The user name stays one query value, whatever it holds, in front of a fragment.
    if (!user.empty())
        AppendQueryValue(url, "USERNAME", user);
    record.definition_url = cut(url, ToolbarCreationRecord::definition_url_width);
    record.target = cut(frame, ToolbarCreationRecord::target_width);
    record.user_name = cut(user, ToolbarCreationRecord::user_name_width);
    record.protocol = cut(protocol, ToolbarCreationRecord::protocol_width);
    record.isapi_path = cut(isapi_path, ToolbarCreationRecord::isapi_path_width);
    record.colour_set = &colours;
    record.version_argument = toolbar_version;
    WebToolBar* toolbar = list->CreateToolbar(record, false);
    if (!toolbar)
        return -1;
    toolbar->SetActiveMode(active_mode);
    toolbar->SetLoading(true);
    // The login of the definition URL goes, as a header, with this toolbar's requests alone.
    std::string request = record.definition_url;
    (void)StartToolbarDownload(request, nullptr, toolbar->GetRequestLogin());
    return static_cast<std::int32_t>(WebMultiToolbar::HandleOf(*toolbar));
}

void CSitewalkerCtrl::ActivateToolbar(std::int32_t handle)
{
    if (WebMultiToolbar* list = GetToolbarList())
        if (WebToolBar* toolbar = list->FromHandle(handle))
            list->ActivateToolbar(toolbar);
}

void CSitewalkerCtrl::SetExternalMgr(IDispatch* manager)
{
    external_manager = ComPtr<IDispatch>(manager);
}

void CSitewalkerCtrl::RefreshToolbar(const std::string* server_url)
{
    WebMultiToolbar* list = GetToolbarList();
    if (!server_url || !list)
        return;
    for (WebToolBar* toolbar : list->GetToolbars())
        if (WebMultiToolbar::ServerMatches(toolbar->GetServerUrl(), *server_url)) {
            list->ReloadToolbar(toolbar->GetDefinitionUrl());
            return;
        }
}

HRESULT CSitewalkerCtrl::CallComponent(const std::string& component_url,
                                       const std::string& server_url, const std::string& drag_url,
                                       IDispatch* destination)
{
    WebMultiToolbar* list = GetToolbarList();
    WebToolBar* toolbar = list ? list->FindToolbarByServer(server_url) : nullptr;
    if (!toolbar)
        return S_FALSE;
    AtomRecord record;
    record.name = "$$$TMP$$$";
    record.type_path = cut(component_url, AtomRecord::type_path_width);
    std::string server = server_url;
    const std::size_t last = server.rfind('/');
    if (last != std::string::npos)
        server.erase(last);
    const std::size_t scheme = server.find("//");
    if (scheme != std::string::npos)
        server.erase(0, scheme + 2);
    record.server = cut(server, AtomRecord::server_width);
    record.toolbar = toolbar;
    record.active_mode = active_mode;
    record.colour_set = &colours;
    WebAtomFactory factory;
    std::unique_ptr<WebAtom> atom(factory.CreateFromRecord(record));
    if (!atom)
        return S_FALSE;
    atom->SetInstance(toolbar->GetInstance());
    if (drag_url.size() > 6)
        toolbar->Drop(PrepareUrlText(drag_url), atom.get(), destination);
    else
        atom->Execute(nullptr, nullptr, 0, destination);
    // The toolbar must not keep the temporary atom as the one the user worked with.
    if (toolbar->GetCurrentAtom() == atom.get())
        toolbar->SetCurrentAtom(nullptr);
    return S_OK;
}

void CSitewalkerCtrl::SetActiveMode(std::int16_t mode)
{
    active_mode = mode;
    if (WebMultiToolbar* list = GetToolbarList())
        list->SetActiveMode(mode);
}

std::int32_t CSitewalkerCtrl::AddToolbarSpecial(const std::string& class_id,
                                                const std::string& parameters)
{
    WebMultiToolbar* list = GetToolbarList();
    if (!list)
        return -1;
    const ComPtr<IDispatch> self(this);
    WebToolBar* toolbar = list->CreateComponentToolbar(class_id, parameters, self.get());
    return toolbar ? static_cast<std::int32_t>(WebMultiToolbar::HandleOf(*toolbar)) : -1;
}

void CSitewalkerCtrl::SetColorsSet(const std::string& background, const std::string&,
                                   const std::string&)
{
    const long colour = ParseColour(background);
    colours.background = colour == -1 ? 0xFFFFFF : colour;
}

// --- downloads ------------------------------------------------------------------------------

HRESULT CSitewalkerCtrl::StartDownload(std::string& url,
                                       std::unique_ptr<UrlNotification> notification)
{
    return StartToolbarDownload(url, std::move(notification), {});
}

HRESULT CSitewalkerCtrl::StartToolbarDownload(std::string& url,
                                              std::unique_ptr<UrlNotification> notification,
                                              const RequestLogin& login)
{
    // Nothing is fetched for a control whose window has ended: no data could reach it.
    if (window_ended)
        return E_FAIL;
    if (!download_list)
        download_list = std::make_unique<DownloadList>(*this);
    return download_list->StartDownload(url, std::move(notification), login);
}

PluginHandle* CSitewalkerCtrl::PluginInstanceHandle()
{
    return plugin.record ? &plugin : nullptr;
}

void CSitewalkerCtrl::ToolbarLoadFailed(WebToolBar* toolbar, const std::string& reason)
{
    if (toolbar)
        toolbar->SetLoadFailed(reason);
}

void CSitewalkerCtrl::SetToolbarCredentials(WebToolBar* toolbar, const std::string& name,
                                            const std::string& password)
{
    if (toolbar)
        toolbar->SetCredentials(name, password);
}

QWidget* CSitewalkerCtrl::DialogParent()
{
    return window;
}

void CSitewalkerCtrl::AddDownload(DownloadInFlight* download)
{
    if (download)
        downloads.push_back(download);
}

void CSitewalkerCtrl::RemoveDownload(DownloadInFlight* download)
{
    std::erase(downloads, download);
}

void CSitewalkerCtrl::AnnounceToolbar(const std::string& name, const std::string& url, long handle)
{
    // An ended window has no toolbars left to tell of.
    if (!client_site || !external_manager || window_ended || !window)
        return;
    // The manager may be any program's object, and the call waits for it serving events, which
    // may end the window and with it the toolbar list: the list is told of its toolbars inside
    // its definition's parse, so the manager hears of them from the event loop instead. The
    // window carries the call: once it has ended, the call is dropped with it.
    QMetaObject::invokeMethod(
        window,
        [this, name, url, handle] {
            if (window_ended || !client_site || !external_manager)
                return;
            // The control and the manager outlive the call, whatever the events served do.
            const ComPtr<IDispatch> self(this);
            const ComPtr<IDispatch> manager = external_manager;
            (void)InvokeByName(manager.get(), "NewToolbarReceived", VT_EMPTY, nullptr,
                               {VARIANT::Bstr(name), VARIANT::Bstr(url),
                                VARIANT::I4(static_cast<std::int32_t>(handle))});
        },
        Qt::QueuedConnection);
}

void CSitewalkerCtrl::AnnounceToolbarDeleted(long handle)
{
    if (!client_site || !external_manager)
        return;
    // Not the control too: this runs also as the control's last reference goes.
    const ComPtr<IDispatch> manager = external_manager;
    (void)InvokeByName(manager.get(), "ToolbarDeleted", VT_EMPTY, nullptr,
                       {VARIANT::I4(static_cast<std::int32_t>(handle))});
}

// --- navigation -----------------------------------------------------------------------------

void CSitewalkerCtrl::OpenInFrame(const std::string& url, const std::string& target)
{
    (void)NavigateTarget(url, target);
}

HRESULT CSitewalkerCtrl::NavigateTarget(const std::string& url, const std::string& target)
{
    if (!IsConnected())
        return 1;
    HRESULT result = E_FAIL;
    if (!(request_sender == CLSID_Sitewalker))
        result = NavigateThroughHost(url, target);
    if (FAILED(result))
        result = NavigateThroughContainer(url, target);
    return result;
}

void CSitewalkerCtrl::PrepareNavigateArguments(std::string& url, VARIANT& target_frame,
                                               VARIANT& post_data, const std::string& target)
{
    target_frame = VARIANT::Bstr(target);
    post_data.Clear();
    if (url.size() < 2048)
        return;
    const std::size_t query = url.find('?');
    if (query == std::string::npos)
        return;
    post_data = VARIANT::ByteArray(std::vector<std::uint8_t>(url.begin() + query + 1, url.end()));
    url.erase(query);
}

HRESULT CSitewalkerCtrl::NavigateThroughHost(const std::string& url, const std::string& target)
{
    if (!host_callback) {
        ComPtr<ISiteWalkNavigate> callback;
        const HRESULT hr =
            GetOrCreateObject(request_sender, IID_ISiteWalkNavigate, callback.put_void());
        if (FAILED(hr)) {
            ShowError(-1010, "IID_ISiteWalkNavigate", hr);
            return hr;
        }
        host_callback = std::move(callback);
    }
    // The host opens the URL in its own web view, which takes no post data: it gets the whole
    // URL, however long.
    VARIANT empty;
    VARIANT target_frame = VARIANT::Bstr(target);
    VARIANT post_data;
    return host_callback->Navigate(url.c_str(), &empty, &target_frame, &post_data, &empty);
}

HRESULT CSitewalkerCtrl::NavigateThroughContainer(const std::string& url, const std::string& target)
{
    VARIANT empty, target_frame, post_data;
    ComPtr<IWebBrowserApp> browser;
    if (SUCCEEDED(GetContainerBrowser(IID_IWebBrowserApp, browser.put_void())) && browser) {
        std::string request = url;
        PrepareNavigateArguments(request, target_frame, post_data, target);
        return browser->Navigate(request.c_str(), &empty, &target_frame, &post_data, &empty);
    }
    const HRESULT started = CreateBrowserApplication();
    if (FAILED(started))
        return started;
    std::string frame_set = FrameSetUrl(url);
    PrepareNavigateArguments(frame_set, target_frame, post_data, target);
    return browser_app->Navigate(frame_set.c_str(), &empty, &target_frame, &post_data, &empty);
}

std::string CSitewalkerCtrl::FrameSetUrl(const std::string& url) const
{
    const WebMultiToolbar* list = GetToolbarList();
    const WebToolBar* first =
        list && !list->GetToolbars().empty() ? list->GetToolbars().front() : nullptr;
    const std::size_t link = url.find("/kvnp$");
    const std::string from = link == std::string::npos ? url : url.substr(link + 1);
    const std::size_t slash = from.find('/');
    const std::string segment =
        "/" + (slash == std::string::npos ? from : from.substr(0, slash + 1));
    const std::string server = first ? first->GetServerUrl() : std::string();
    // The page is asked for as the toolbar asks for everything else.
    const std::string scheme =
        first && !first->GetProtocolName().empty() ? first->GetProtocolName() : "http";
    return scheme + "://" + server + segment + server + "/Action/20[frameset]?REALURL=" + url;
}

HRESULT CSitewalkerCtrl::GetContainerBrowser(const IID& iid, void** out)
{
    *out = nullptr;
    ComPtr<IServiceProvider> services;
    HRESULT hr = client_site
                     ? client_site->QueryInterface(IID_IServiceProvider, services.put_void())
                     : E_NOINTERFACE;
    if (FAILED(hr) && external_manager) {
        // The manager answers the site as an interface, which is reference counted and typed.
        // It may be any program's object, and the call waits for it serving events: the control
        // (while its window lives: never as its last reference goes) and the manager must
        // outlive the call.
        ComPtr<IDispatch> self;
        if (!window_ended)
            self = ComPtr<IDispatch>(this);
        const ComPtr<IDispatch> manager = external_manager;
        VARIANT site;
        if (SUCCEEDED(InvokeByName(manager.get(), "GetClientSiteX", VT_EMPTY, &site)) &&
            site.punkVal())
            hr = site.punkVal()->QueryInterface(IID_IServiceProvider, services.put_void());
    }
    if (FAILED(hr) || !services)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    return services->QueryService(SID_SWebBrowserApp, iid, out);
}

HRESULT CSitewalkerCtrl::CreateBrowserApplication()
{
    if (browser_app)
        return S_OK;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID("InternetExplorer.Application", clsid);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void());
    if (FAILED(hr))
        return hr;
    ComPtr<IServiceProvider> services;
    hr = object->QueryInterface(IID_IServiceProvider, services.put_void());
    if (FAILED(hr))
        return hr;
    ComPtr<IWebBrowserApp> browser;
    hr = services->QueryService(SID_SWebBrowserApp, IID_IWebBrowserApp, browser.put_void());
    if (FAILED(hr))
        return hr;
    browser_object = std::move(object);
    browser_services = std::move(services);
    browser_app = std::move(browser);
    return S_OK;
}

HRESULT CSitewalkerCtrl::CreateComponentWindow(const CLSID& clsid, const std::string& name,
                                               IUnknown** component)
{
    *component = nullptr;
    if (!window)
        return E_FAIL;
    ComPtr<IHostedControl> hosted;
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IHostedControl, hosted.put_void());
    if (FAILED(hr))
        return hr;
    hr = hosted->CreateControlWindow(window, 0, 0, 0, 0);
    if (FAILED(hr))
        return hr;
    if (QWidget* hosted_window = hosted->GetControlWindow()) {
        hosted_window->setObjectName(QString::fromStdString(name));
        hosted_window->hide();
    }
    return hosted->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(component));
}

void CSitewalkerCtrl::ShowComponentWindow(IUnknown* component, bool shown)
{
    ComPtr<IHostedControl> hosted;
    if (!component ||
        FAILED(component->QueryInterface(IID_IHostedControl, hosted.put_void())) || !hosted)
        return;
    if (QWidget* hosted_window = hosted->GetControlWindow())
        hosted_window->setVisible(shown);
}

std::unique_ptr<AtomTreeView> CSitewalkerCtrl::CreateAtomTree()
{
    if (!window)
        return nullptr;
    std::string look;
    const bool flat = LoadControlString(136, look) && std::atoi(look.c_str()) != 0;
    auto tree = std::make_unique<CTbTreeCtrl>(window, &colours, flat);
    tree->setObjectName(QStringLiteral("15"));
    if (!flat) {
        tree->setRootIsDecorated(true);
        tree->setItemsExpandable(true);
    }
    tree->setGeometry(window->rect());
    if (drop_target)
        drop_target->RegisterTree(tree->viewport());
    return tree;
}

std::unique_ptr<ConnectingNotice> CSitewalkerCtrl::CreateConnectingDialog()
{
    if (!window)
        return nullptr;
    auto notice = std::make_unique<CMsgDlg>(window);
    notice->setGeometry(window->rect());
    return notice;
}

// --- lifecycle ------------------------------------------------------------------------------

bool CSitewalkerCtrl::OnCreate()
{
    if (instance_count == 0) {
        SetPluginHost(&plugin_host);
        PluginInitialize();
        InstallSitewalkerQuestions();
        InstallSitewalkerMenus();
    }
    ++instance_count;
    IUnknown* controlling = static_cast<IDispatch*>(this);
    if (SUCCEEDED(RegisterActiveObject(controlling, CLSID_Sitewalker, ACTIVEOBJECT_WEAK,
                                       &running_cookie)))
        external_lock = SUCCEEDED(CoLockObjectExternal(controlling, true, true));
    else
        running_cookie = 0;
    if (!ReadColorSet())
        OutputDebugString("Failed to get the control colors");
    ConnectWorker();
    window_record.window = reinterpret_cast<WindowHandle>(static_cast<QWidget*>(window));
    PluginSetWindow(&plugin, &window_record);
    LayoutWindows();
    return true;
}

void CSitewalkerCtrl::OnDestroy()
{
    if (window_ended)
        return;
    window_ended = true;
    if (--instance_count == 0)
        PluginShutdown();
    drop_target.reset();
    if (plugin.record) {
        // The toolbars go with the instance: the host hears of each.
        std::vector<long> handles;
        if (plugin.record->toolbars)
            for (WebToolBar* toolbar : plugin.record->toolbars->GetToolbars())
                handles.push_back(WebMultiToolbar::HandleOf(*toolbar));
        for (const long handle : handles)
            AnnounceToolbarDeleted(handle);
        PluginDestroyInstance(&plugin);
        navigator = nullptr;
    }
    // Aborted, not finished: no callback of a running download may reach the ending control.
    download_list.reset();
    const bool locked = std::exchange(external_lock, false);
    if (const DWORD cookie = std::exchange(running_cookie, 0))
        RevokeActiveObject(cookie);
    // Each download removes itself from the list as it ends.
    while (!downloads.empty()) {
        DownloadInFlight* download = downloads.back();
        std::erase(downloads, download);
        delete download;
    }
    host_callback.reset();
    // Last: giving the lock back may release the control's last outside reference.
    if (locked)
        CoLockObjectExternal(static_cast<IDispatch*>(this), false, true);
}

void CSitewalkerCtrl::ConnectWorker()
{
    if (!plugin.record) {
        auto record = std::make_unique<PluginInstance>();
        record->toolbars = MakeToolbarList();
        record->toolbars->SetHost(this);
        record->toolbars->SetPluginInstance(record.get());
        plugin.record = record.release();
        if (window)
            drop_target = std::make_unique<CDropTarget>(*plugin.record->toolbars, window);
    }
    WebMultiToolbar& list = *plugin.record->toolbars;
    list.SetLookType(look_type);
    list.SetActiveMode(active_mode);
    list.SetColourSet(&colours);
    bool sender_parsed = true;
    if (!request_sender_clsid.empty()) {
        if (UuidFromString(request_sender_clsid, request_sender) != RPC_S_OK) {
            request_sender = CLSID_Sitewalker;
            ShowError(-1015, request_sender_clsid);
            sender_parsed = false;
        }
    }
    if (sender_parsed && !(request_sender == CLSID_Sitewalker)) {
        host_callback.reset();
        ComPtr<ISiteWalkNavigate> callback;
        const HRESULT hr =
            GetOrCreateObject(request_sender, IID_ISiteWalkNavigate, callback.put_void());
        if (FAILED(hr))
            ShowError(-1010, "IID_ISiteWalkNavigate", hr);
        else
            host_callback = std::move(callback);
    }
    if (!src.empty() && !protocol_name.empty()) {
        const std::int32_t handle =
            AddToolbar(src, target, username, protocol_name, isapi_dll_path, version);
        if (WebToolBar* toolbar = list.FromHandle(handle))
            list.ActivateToolbar(toolbar);
    }
}

bool CSitewalkerCtrl::ReadColorSet()
{
    long parts[9] = {};
    for (int i = 0; i < 9; ++i) {
        std::string text;
        if (!LoadControlString(137 + i, text)) {
            colours = ColourSet{};
            return false;
        }
        parts[i] = std::atoi(text.c_str()) & 0xFF;
    }
    const auto colour = [&parts](int first) {
        return parts[first] + parts[first + 1] * 256 + parts[first + 2] * 65536;
    };
    colours.local_transparent = colour(0);
    colours.remote_transparent = colour(3);
    colours.background = colour(6);
    return true;
}

void CSitewalkerCtrl::ReleaseConnections()
{
    external_manager.reset();
    browser_app.reset();
    browser_services.reset();
    browser_object.reset();
}

void CSitewalkerCtrl::LayoutWindows()
{
    if (!window)
        return;
    if (auto_size) {
        QWidget* parent = window->parentWidget();
        QWidget* grand = parent ? parent->parentWidget() : nullptr;
        if (!parent || !grand)
            return;
        const QPoint grand_top_left = grand->mapToGlobal(QPoint(0, 0));
        const QPoint parent_top_left = parent->mapToGlobal(QPoint(0, 0));
        const QRect screen(QPoint(grand_top_left.x(), parent_top_left.y()),
                           QPoint(grand_top_left.x() + grand->width() - 1,
                                  grand_top_left.y() + grand->height() - 1));
        const QRect client(grand->mapFromGlobal(screen.topLeft()), screen.size());
        parent->setGeometry(client);
        window->setGeometry(parent->rect());
    }
    LayoutChildren();
}

void CSitewalkerCtrl::LayoutChildren()
{
    // The toolbars' windows fill the control; what they hold inside lays itself out.
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setGeometry(window->rect());
}

void CSitewalkerCtrl::OnSize()
{
    if (!window)
        return;
    QWidget* parent = window->parentWidget();
    QWidget* grand = parent ? parent->parentWidget() : nullptr;
    if (parent && grand) {
        const QRect wanted(QPoint(parent->x(), parent->y()),
                           QPoint(grand->width() - 1, grand->height() - 1));
        if (window->width() != wanted.width() || window->height() != wanted.height()) {
            LayoutWindows();
            return;
        }
    }
    // Whatever the parents are, the tree and the notice follow the control's own size.
    LayoutChildren();
}
