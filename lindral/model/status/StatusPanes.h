#pragma once

#include <platform/Service.h>

#include <string>

// The main frame's status panes as the model reaches them: by command id, through the status bar
// that the shell registers while it exists. Without one the calls change nothing, so the model
// runs and tests without a screen.
//
// The ids are not in the panes' order on the bar (message, context, identity, company,
// connection from left to right).
namespace status_pane {
inline constexpr int message = 39145;    // messages and progress; "Ready" when idle
inline constexpr int identity = 39147;   // the selected object's identity
inline constexpr int context = 39149;    // the selected object's model (its context)
inline constexpr int company = 39151;    // the current company
inline constexpr int connection = 39153; // "Online" or "Offline" for the active document
} // namespace status_pane

// What the model needs of the status bar. UI thread only.
class StatusPaneTarget
{
public:
    virtual ~StatusPaneTarget() = default;
    // Sets the text of the pane with command id `pane_id` and refreshes the connection pane; an
    // id that names no pane changes nothing.
    virtual void set_pane_text(int pane_id, const std::string& text) = 0;
    // Shows the active document's connection state in the connection pane again.
    virtual void refresh_connection_pane() = 0;
};

// The status bar that the calls below reach (not owned; null for none); the bar installs itself.
Service<StatusPaneTarget*>& status_pane_target();

// Sets a pane's text by command id; nothing without a status bar or for an unknown id.
void SetStatusPaneText(int paneId, const std::string& text);
// The same with string `stringId` of the string table, then refreshes the connection pane.
void SetStatusPaneTextId(int paneId, unsigned stringId);
