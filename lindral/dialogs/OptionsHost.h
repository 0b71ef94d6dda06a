#pragma once

#include <shell/CommandIds.h>

class OC_Document;

// What the options sheet reads and changes of the frames: the active child frame's panes and
// tab strips, the main frame's bars, and the navigation pane of the active document's view.
// The main frame answers it; tests answer it themselves.
class OptionsHost
{
public:
    // The tab strips of the child frame.
    enum Strip { navigation_tabs = 0, information_tabs = 1 };

    virtual ~OptionsHost() = default;

    // The active workplace document's record (not owned); null when none is open.
    virtual OC_Document* active_record() = 0;
    // Panes 0 to 3 of the active child frame: work bar, navigation, information, list.
    virtual bool IsPaneVisible(int pane) = 0;
    virtual void ShowPane(int pane) = 0;
    virtual void HidePane(int pane) = 0;
    virtual bool IsBarVisible(int bar) = 0;
    virtual void SetBarVisible(int bar, bool visible, int delay) = 0;
    virtual bool has_tabs_on_top(int strip) = 0;
    virtual void set_tabs_top(int strip) = 0;
    virtual void set_tabs_bottom(int strip) = 0;
    // The navigation pane of the active document's view.
    virtual void show_tree_tab() = 0;
    virtual void add_navigator_tab() = 0;
    virtual void remove_navigator_tab() = 0;
    virtual int selected_tab() = 0;
    virtual void select_tab(int tab) = 0;
    // Locks (true) or unlocks window updates of the view.
    virtual void lock_view_updates(bool locked) = 0;
    virtual void repaint() = 0;
    virtual void ShowHelpTopic(int topic) = 0;
};
