#pragma once

#include <platform/Service.h>

#include <functional>

class QWidget;
class cTreeNode;

// The four panes of a child frame, numbered as the frame's pane toggles number them.
enum class Pane { work_bar = 0, navigation = 1, information = 2, list = 3 };

// What the panes ask of the child frame that holds them: their context menus hide a pane through
// the frame's pane toggles. The child frame implements it; a pane finds it among its parent
// widgets.
class PaneHost
{
public:
    // Shows the pane when it is hidden and hides it when it is shown.
    virtual void TogglePane(Pane pane) = 0;
    // Shows the document's search dialog with the node as the place to look in. Hosts without
    // one do nothing.
    virtual void ShowSearchDialog(cTreeNode* node) {}
    // The host's own widget of the pane; null where it has none.
    virtual QWidget* GetPaneWidget(Pane pane) const { return nullptr; }

    // The nearest parent widget of `widget` (itself included) that is a pane host; null when none.
    static PaneHost* of(QWidget* widget);

    // Finds the host of the active document (null when none is active). The main frame installs
    // it: every frame makes its own panes, so "the" pane of a kind is the active frame's.
    static Service<std::function<PaneHost*()>>& active_host_finder();
    // What a pane class's get_instance() answers: with a finder installed, the active host's
    // pane (null without an active host); else `latest`, the pane of that kind made last.
    static QWidget* active_pane(Pane pane, QWidget* latest);

protected:
    ~PaneHost() = default;
};
