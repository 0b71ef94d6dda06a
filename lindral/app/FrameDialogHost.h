#pragma once

#include <dialogs/DialogHost.h>
#include <dialogs/OptionsHost.h>

class CChildFrame;
class CMainFrame;
class InformationView;
class NavigationView;

// The frames as the workplace's dialogs see them: the main frame's window, bars and run-program
// box, and the active child frame's document, panes and tab strips. Whatever asks for a child
// frame while none is active does nothing (and answers "visible", "on top", no document).
class FrameDialogHost final : public DialogHost, public OptionsHost
{
public:
    // `main` (not owned) owns the host.
    explicit FrameDialogHost(CMainFrame& main) : main(main) {}

    // DialogHost and OptionsHost
    QWidget* main_window() override;
    OC_Document* active_record() override;
    int GetConnectionState() override;
    void FillRunProgramBox() override;
    void ShowHelpTopic(int topic) override;

    // OptionsHost
    bool IsPaneVisible(int pane) override;
    void ShowPane(int pane) override;
    void HidePane(int pane) override;
    bool IsBarVisible(int bar) override;
    void SetBarVisible(int bar, bool visible, int delay) override;
    bool has_tabs_on_top(int strip) override;
    void set_tabs_top(int strip) override;
    void set_tabs_bottom(int strip) override;
    void show_tree_tab() override;
    void add_navigator_tab() override;
    void remove_navigator_tab() override;
    int selected_tab() override;
    void select_tab(int tab) override;
    void lock_view_updates(bool locked) override;
    void repaint() override;

private:
    CChildFrame* child() const;
    NavigationView* navigation() const;

    CMainFrame& main;
};
