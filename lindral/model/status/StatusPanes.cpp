/*
 * Forwards pane texts to whichever status bar is registered at the moment of the call; the calls
 * fetch the pointer anew and do not keep it.
 */
#include <model/status/StatusPanes.h>

#include <model/text/cResString.h>

Service<StatusPaneTarget*>& status_pane_target()
{
    static Service<StatusPaneTarget*> target;
    return target;
}

void SetStatusPaneText(int paneId, const std::string& text)
{
    if (StatusPaneTarget* registered = status_pane_target().get())
        registered->set_pane_text(paneId, text);
}

void SetStatusPaneTextId(int paneId, unsigned stringId)
{
    // Read once, so both calls below reach the same bar.
    StatusPaneTarget* registered = status_pane_target().get();
    if (!registered)
        return;
    registered->set_pane_text(paneId, cResString(stringId).get_text());
    registered->refresh_connection_pane();
}
