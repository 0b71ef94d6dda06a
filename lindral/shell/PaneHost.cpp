/*
 * Finds a pane host either by climbing from a widget through its parents or by asking the
 * installed finder.
 */
#include <shell/PaneHost.h>

#include <QWidget>

PaneHost* PaneHost::of(QWidget* widget)
{
    // The cast crosses from QWidget to an unrelated class, so it succeeds only for widgets that
    // also derive from PaneHost.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<PaneHost*>(w))
            return host;
    return nullptr;
}

Service<std::function<PaneHost*()>>& PaneHost::active_host_finder()
{
    static Service<std::function<PaneHost*()>> finder;
    return finder;
}

QWidget* PaneHost::active_pane(Pane pane, QWidget* latest)
{
    const auto& finder = active_host_finder().get();
    if (!finder)
        return latest;
    PaneHost* host = finder();
    return host ? host->GetPaneWidget(pane) : nullptr;
}
