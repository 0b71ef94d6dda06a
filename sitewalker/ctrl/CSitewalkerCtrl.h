#pragma once

#include <sitewalker/core/ColourSet.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/net/DownloadHost.h>

#include <com/ComPtr.h>
#include <com/ControlHosting.h>
#include <com/DispatchObject.h>
#include <com/IServiceProvider.h>
#include <com/NavigatorInterfaces.h>
#include <com/WebBrowser.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDropTarget;
struct PropertyPageField;
class DownloadList;
class QWidget;
class SitewalkerWindow;
class WebMultiToolbar;

// The navigator control: the automation object a host configures and drives by name (eleven
// properties, twelve methods, ids 1 to 23), and the window it embeds, which holds the control's
// instance in the plug-in core and through it the toolbar list. The first window of the process
// starts the core and the last one stops it. While its window lives, the control keeps itself
// alive for outside clients (when the running-object table took it) and holds the host's
// navigation callback. Its downloads run in a list of its own, aborted when the window ends.
// UI thread only.
class CSitewalkerCtrl : public DispatchObject<IDispatch>,
                        public IHostedControl,
                        public ToolbarListHost,
                        public DownloadHost
{
public:
    // The dispatch ids, in the order of the interface's tables.
    enum Id : DISPID {
        id_version = 1,
        id_src,
        id_target,
        id_externalUrlHandling,
        id_username,
        id_protocolName,
        id_ISAPIDllPath,
        id_autoSize,
        id_lookType,
        id_requestSenderCLSID,
        id_handleKVNP,
        id_GoToUrl,
        id_GetNextDataAsync,
        id_RedirectURL,
        id_Connect,
        id_AddToolbar,
        id_ActivateToolbar,
        id_SetExternalMgr,
        id_RefreshToolbar,
        id_CallComponent,
        id_SetActiveMode,
        id_AddToolbarSpecial,
        id_SetColorsSet,
    };

    CSitewalkerCtrl();

    // The interface's properties, ids 1 to 11: one table drives their dispatch, their property
    // exchange and the property page.
    struct Property;
    // The fields of the property page, in the page's order.
    static std::vector<PropertyPageField> PropertyPageFields();

    HRESULT QueryInterface(const IID& riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetClientSite(IControlSite* site) override;
    HRESULT CreateControlWindow(QWidget* parent, int x, int y, int width, int height) override;
    HRESULT SetWindowRect(int x, int y, int width, int height) override;
    HRESULT DestroyControlWindow() override;
    QWidget* GetControlWindow() override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag) override;
    HRESULT Save(IPropertyBag* bag, bool clear_dirty) override;
    HRESULT IsDirty() override;

    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification> notification) override;
    HRESULT StartToolbarDownload(std::string& url, std::unique_ptr<UrlNotification> notification,
                                 const RequestLogin& login) override;
    void AddDownload(DownloadInFlight* download) override;
    void RemoveDownload(DownloadInFlight* download) override;
    void AnnounceToolbar(const std::string& name, const std::string& url, long handle) override;
    // "ToolbarDeleted" with the toolbar's handle to the external manager, while on a site.
    void AnnounceToolbarDeleted(long handle);
    void OpenInFrame(const std::string& url, const std::string& target) override;
    HRESULT CreateComponentWindow(const CLSID& clsid, const std::string& name,
                                  IUnknown** component) override;
    std::unique_ptr<AtomTreeView> CreateAtomTree() override;
    std::unique_ptr<ConnectingNotice> CreateConnectingDialog() override;
    void ShowComponentWindow(IUnknown* component, bool shown) override;
    void LayoutWindows() override;
    void ShowErrorBox(std::int16_t code, unsigned style, const std::string& text,
                      long number) override;

    PluginHandle* PluginInstanceHandle() override;
    void ToolbarLoadFailed(WebToolBar* toolbar, const std::string& reason) override;
    void SetToolbarCredentials(WebToolBar* toolbar, const std::string& name,
                               const std::string& password) override;
    QWidget* DialogParent() override;
    // A server-action reply: its block runs with this control; a reply that is no block shows
    // -1045, a block that does not parse -1050, and neither runs anything.
    void OnServerActions(const std::string& text) override;
    // The running downloads; none before the first download and after the window ended.
    DownloadList* GetDownloadList() const { return download_list.get(); }
    // What takes the links dropped on the toolbars; none without a window.
    CDropTarget* GetDropTarget() const { return drop_target.get(); }

    // The methods of the automation interface.
    void GoToUrl(const std::string& url);
    void GetNextDataAsync(const std::string& cursor, std::int32_t records);
    HRESULT RedirectURL(const std::string& url, std::int16_t notify_type);
    void Connect() { ConnectWorker(); }
    std::int32_t AddToolbar(const std::string& src, const std::string& target,
                            const std::string& username, const std::string& protocol_name,
                            const std::string& isapi_path, std::int32_t version);
    void ActivateToolbar(std::int32_t handle);
    void SetExternalMgr(IDispatch* manager);
    // A null argument does nothing.
    void RefreshToolbar(const std::string* server_url);
    HRESULT CallComponent(const std::string& component_url, const std::string& server_url,
                          const std::string& drag_url, IDispatch* destination);
    void SetActiveMode(std::int16_t mode);
    std::int32_t AddToolbarSpecial(const std::string& class_id, const std::string& parameters);
    void SetColorsSet(const std::string& background, const std::string& local_transparent,
                      const std::string& remote_transparent);

    const ColourSet& GetColourSet() const { return colours; }
    bool IsConnected() const { return plugin.record != nullptr; }
    WebMultiToolbar* GetToolbarList() const;
    IDispatch* GetExternalManager() const { return external_manager.get(); }
    std::int16_t GetActiveMode() const { return active_mode; }
    // Shows `url` in the frame `target`: through the host's navigation callback (the whole URL),
    // else the browser that contains the control, else a browser application of its own showing
    // the portal's frame-set page. 1 while not connected.
    HRESULT NavigateTarget(const std::string& url, const std::string& target);
    // The target frame and, for a URL of 2048 characters or more, its query as post data, the
    // URL then cut at its "?".
    static void PrepareNavigateArguments(std::string& url, VARIANT& target_frame,
                                         VARIANT& post_data, const std::string& target);
    // The frame-set page that shows `url` in a browser of the control's own.
    std::string FrameSetUrl(const std::string& url) const;
    // The windows of the process's controls.
    static int InstanceCount();

    // Called by the window as it dies, whoever ends it.
    void WindowDestroyed();
    // Called by the window when its size changed.
    void OnSize();

protected:
    ~CSitewalkerCtrl() override;

    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override;

    // The toolbar list a connecting control makes.
    virtual std::unique_ptr<WebMultiToolbar> MakeToolbarList();
    // The error box over the control's window.
    virtual void ShowError(std::int16_t code, const std::string& text = {}, long number = 0);

private:
    static const Property properties[];

    bool OnCreate();
    void OnDestroy();
    void ConnectWorker();
    bool ReadColorSet();
    void ReleaseConnections();
    void LayoutChildren();
    void SetModified() { modified = true; }
    HRESULT NavigateThroughHost(const std::string& url, const std::string& target);
    HRESULT NavigateThroughContainer(const std::string& url, const std::string& target);
    HRESULT GetContainerBrowser(const IID& iid, void** out);
    HRESULT CreateBrowserApplication();
    static const Property* FindProperty(DISPID id);
    static std::vector<DispatchMember> MemberNames();
    // The persisted properties in the order of the property exchange.
    static std::vector<const Property*> ExchangedProperties();
    VARIANT PropertyValue(const Property& property) const;
    HRESULT SetPropertyValue(const Property& property, const VARIANT& value);
    HRESULT PutProperty(const Property& property, const VARIANT& value);
    // The persisted properties take their defaults.
    void ApplyDefaults();
    HRESULT CallMethod(DISPID member, std::vector<VARIANT>& args, VARIANT& result);

    PluginHandle plugin;               // the instance record, owned by the core while connected
    CSitewalkerCtrl* navigator = this; // cleared once the window has ended
    PluginWindow window_record;
    SitewalkerWindow* window = nullptr; // owned by its parent widget
    bool window_ended = false;

    // The properties; the property table gives their defaults.
    std::int32_t version = 0;
    std::string src;
    std::string target;
    std::string external_url_handling;
    std::string username;
    std::string protocol_name;
    std::string isapi_dll_path;
    std::int32_t auto_size = 0;
    std::int16_t look_type = 0;
    std::string request_sender_clsid;
    std::int32_t handle_kvnp = 0;

    CLSID request_sender;
    ComPtr<IControlSite> client_site;
    ComPtr<IDispatch> external_manager;
    ComPtr<ISiteWalkNavigate> host_callback;
    // A browser application the control started itself, kept until the connections go.
    ComPtr<IUnknown> browser_object;
    ComPtr<IServiceProvider> browser_services;
    ComPtr<IWebBrowserApp> browser_app;
    DWORD running_cookie = 0;
    bool external_lock = false; // taken only when the running-object table took the control
    std::int16_t active_mode = 0;
    ColourSet colours;
    std::vector<DownloadInFlight*> downloads;    // owned while listed
    std::unique_ptr<DownloadList> download_list; // made with the first download
    std::unique_ptr<CDropTarget> drop_target;    // made with the instance; dies before its list
    bool modified = false;
};
