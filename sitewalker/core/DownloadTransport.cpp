/*
 * Answers every download request with E_NOTIMPL and does not look at its arguments.
 */
#include "DownloadTransport.h"

#include "PluginCore.h"

HRESULT BeginDownload(IUnknown*, ToolbarListHost&, std::string&, std::unique_ptr<UrlNotification>)
{
    return E_NOTIMPL;
}
