#include <model/status/StatusPanes.h>

#include <model/text/cResString.h>

namespace {
StatusPaneTarget* registered = nullptr; // not owned; the status bar unregisters when it dies
} // namespace

void SetStatusPaneTarget(StatusPaneTarget* target)
{
    registered = target;
}

StatusPaneTarget* GetStatusPaneTarget()
{
    return registered;
}

void SetStatusPaneText(int paneId, const std::string& text)
{
    if (registered)
        registered->set_pane_text(paneId, text);
}

void SetStatusPaneTextId(int paneId, unsigned stringId)
{
    if (!registered)
        return;
    registered->set_pane_text(paneId, cResString(stringId).get_text());
    registered->refresh_connection_pane();
}
