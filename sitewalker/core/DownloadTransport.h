#pragma once

#include <com/HResult.h>

#include <memory>
#include <string>

class IUnknown;
class ToolbarListHost;
struct UrlNotification;

// One download while it runs: it registers itself with its control (ToolbarListHost::AddDownload)
// when made and leaves when it ends; deleting it ends the download.
class DownloadInFlight
{
public:
    virtual ~DownloadInFlight() = default;
};

// Starts one download for a control over its container's transport: `site` is the control's
// client site (may be null), `control` receives the data through the plug-in core's stream
// operations. Answers the start's result; a failed start downloads nothing and drops the
// notification. Until the transport exists no download starts: E_NOTIMPL.
HRESULT BeginDownload(IUnknown* site, ToolbarListHost& control, std::string& url,
                      std::unique_ptr<UrlNotification> notification);
