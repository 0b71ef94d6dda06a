#pragma once

#include "AtomTreeView.h"
#include "ConnectingNotice.h"

#include <com/Guid.h>
#include <com/HResult.h>

#include <cstdint>
#include <memory>
#include <string>

class DownloadInFlight;
class IUnknown;
struct UrlNotification;

// The login that one request carries: that of the toolbar that sends it. It is good for the
// server (scheme, host and port) of `server_url` alone, the toolbar's definition URL or the URL
// that asked for it; no name: none.
struct RequestLogin
{
    std::string name;
    std::string password;
    std::string server_url;
};

// The pictures of the control's error box.
inline constexpr unsigned error_box_stop = 16;
inline constexpr unsigned error_box_information = 64;

// What the toolbar list and its toolbars ask of the control that holds them. The control
// implements it; the download itself runs over the container's transport.
class ToolbarListHost
{
public:
    virtual ~ToolbarListHost() = default;

    // Starts the background download of `url`, whose data comes back through the plug-in core's
    // stream operations. A URL too long to be requested whole may be shortened in place. The
    // notification (null, or what the requester wants done with the answer) belongs to the
    // download from here on. The result of the start; a failed start downloads nothing.
    virtual HRESULT StartDownload(std::string& url,
                                  std::unique_ptr<UrlNotification> notification) = 0;
    // The same for a request of one toolbar, which carries that toolbar's login and no other.
    // A host without logins starts it as any other download.
    virtual HRESULT StartToolbarDownload(std::string& url,
                                         std::unique_ptr<UrlNotification> notification,
                                         const RequestLogin& login);
    // The downloads in flight: the control ends (deletes) those still listed when its window
    // ends. Removing takes every entry of that download.
    virtual void AddDownload(DownloadInFlight* download) = 0;
    virtual void RemoveDownload(DownloadInFlight* download) = 0;

    // The windows of a toolbar, hidden children of the control; none where the control has no
    // window. The caller owns them.
    virtual std::unique_ptr<AtomTreeView> CreateAtomTree() { return nullptr; }
    virtual std::unique_ptr<ConnectingNotice> CreateConnectingDialog() { return nullptr; }
    // Makes the component of the class as a hidden child window of the control (`name` is the
    // window's name) and gives its IUnknown (one reference for the caller); a failure makes none.
    virtual HRESULT CreateComponentWindow(const CLSID& /*clsid*/, const std::string& /*name*/,
                                          IUnknown** component)
    {
        *component = nullptr;
        return E_NOTIMPL;
    }
    // Shows or hides the window of a component that CreateComponentWindow made.
    virtual void ShowComponentWindow(IUnknown* /*component*/, bool /*shown*/) {}
    // Lays the control's windows out again, after the active toolbar changed.
    virtual void LayoutWindows() {}
    // Tells the host's manager that a toolbar's definition arrived.
    virtual void AnnounceToolbar(const std::string& /*name*/, const std::string& /*url*/,
                                 long /*handle*/)
    {
    }
    // Opens `url` in the frame `target` (the host's navigation road).
    virtual void OpenInFrame(const std::string& /*url*/, const std::string& /*target*/) {}
    // The control's error box over its window, with the text of `code` (SitewalkerErrorText)
    // and the picture of `style` (error_box_stop, error_box_information); returns once closed.
    virtual void ShowErrorBox(std::int16_t /*code*/, unsigned /*style*/,
                              const std::string& /*text*/, long /*number*/)
    {
    }
};
