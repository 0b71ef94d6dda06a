#pragma once

class QWidget;

// What the panes ask of the child frame that holds them: their context menus hide a pane through
// the frame's pane toggles (pane 0 work bar, 1 navigation, 2 information, 3 list). The child frame
// implements it; a pane finds it among its parent widgets.
class PaneHost
{
public:
    // Shows the pane when it is hidden and hides it when it is shown.
    virtual void TogglePane(int pane) = 0;

    // The nearest parent widget of `widget` (itself included) that is a pane host; null when none.
    static PaneHost* of(QWidget* widget);

protected:
    ~PaneHost() = default;
};
