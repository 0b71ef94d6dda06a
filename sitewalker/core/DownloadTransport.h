#pragma once

// One download while it runs: it registers itself with its control (ToolbarListHost::AddDownload)
// when made and leaves when it ends; deleting it ends the download.
class DownloadInFlight
{
public:
    virtual ~DownloadInFlight() = default;
};
