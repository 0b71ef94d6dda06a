#pragma once

#include <string>

class QWidget;
class WebToolBar;
struct PluginHandle;

// What the downloads of one control need of it. The control implements it; tests record.
class DownloadHost
{
public:
    virtual ~DownloadHost() = default;
    // The control's plug-in instance, which the arriving data is fed into; null: data is read
    // and dropped.
    virtual PluginHandle* PluginInstanceHandle() = 0;
    // The toolbar list hands the records of a definition to its receiving toolbar: once, at the
    // end of the definition's download.
    virtual void FlushRecords(const std::string& url) {}
    // The whole reply of a server-action download, for the action factory.
    virtual void OnServerActions(const std::string& text) {}
    // The toolbar's definition cannot be had for `reason` (a cancelled login): the toolbar
    // shows its load-failed notice with the reason in place of its tree.
    virtual void ToolbarLoadFailed(WebToolBar* toolbar, const std::string& reason) {}
    // The login the user gave for the toolbar's server; kept in memory only.
    virtual void SetToolbarCredentials(WebToolBar* toolbar, const std::string& name,
                                       const std::string& password)
    {
    }
    // The window the login dialog is shown over; null: none.
    virtual QWidget* DialogParent() { return nullptr; }
};
