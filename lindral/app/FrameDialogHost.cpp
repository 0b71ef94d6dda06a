/*
 * Forwards the dialogs' calls to the main frame or its active child frame, turning plain pane and
 * strip numbers into parts of that frame. The host keeps no state besides the main frame
 * reference: the child or document is looked up afresh on each call, so consecutive calls can
 * reach different children if the active one changes. Numbers that name nothing become an empty
 * optional or a null pointer, which callers test before use.
 */
#include <app/FrameDialogHost.h>

#include <app/CChildFrame.h>
#include <app/CLindralDoc.h>
#include <app/CMainFrame.h>

#include <panes/InformationView.h>
#include <panes/NavigationView.h>

#include <document/OC_Document.h>

#include <iterator>
#include <optional>

namespace {

// The options dialog counts the panes 0 to 3 in the frame's order; other numbers name none.
std::optional<Pane> pane_numbered(int number)
{
    // The size is cast to int so that the comparison stays signed. With four panes, 3 passes while
    // -1 and 4 give no pane.
    if (number < 0 || number >= int(std::size(CChildFrame::all_panes)))
        return std::nullopt;
    return CChildFrame::all_panes[number];
}

} // namespace

CChildFrame* FrameDialogHost::child() const
{
    return main.active_child();
}

NavigationView* FrameDialogHost::navigation() const
{
    CChildFrame* frame = child();
    return frame ? frame->GetNavigationView() : nullptr;
}

QWidget* FrameDialogHost::main_window()
{
    return &main;
}

OC_Document* FrameDialogHost::active_record()
{
    // The cast gives null both when no document is active and when the active one is of another
    // type.
    auto* doc = dynamic_cast<CLindralDoc*>(main.GetActiveDocument());
    return doc ? doc->GetCoreDocument() : nullptr;
}

int FrameDialogHost::GetConnectionState()
{
    auto* doc = dynamic_cast<CLindralDoc*>(main.GetActiveDocument());
    return doc ? doc->GetConnectionState() : 0;
}

void FrameDialogHost::FillRunProgramBox()
{
    main.FillRunProgramBox();
}

void FrameDialogHost::ShowHelpTopic(int topic)
{
    // The qualified name picks the base's implementation; an unqualified call would come back to
    // this override without end.
    DialogHost::ShowHelpTopic(topic);
}

bool FrameDialogHost::IsPaneVisible(int pane)
{
    CChildFrame* frame = child();
    const std::optional<Pane> shown = pane_numbered(pane);
    // Without a frame even an unknown number answers true; with one, an unknown number answers
    // false.
    return !frame || (shown && frame->IsPaneVisible(*shown));
}

void FrameDialogHost::ShowPane(int pane)
{
    CChildFrame* frame = child();
    if (const std::optional<Pane> shown = pane_numbered(pane); frame && shown)
        frame->ShowPane(*shown);
}

void FrameDialogHost::HidePane(int pane)
{
    CChildFrame* frame = child();
    if (const std::optional<Pane> hidden = pane_numbered(pane); frame && hidden)
        frame->HidePane(*hidden);
}

bool FrameDialogHost::IsBarVisible(int bar)
{
    return main.IsBarVisible(bar);
}

void FrameDialogHost::SetBarVisible(int bar, bool visible, int delay)
{
    main.SetBarVisible(bar, visible, delay);
}

namespace {

TabView* strip_of(CChildFrame* frame, int strip)
{
    if (!frame)
        return nullptr;
    if (strip == OptionsHost::navigation_tabs)
        return frame->GetNavigationView();
    if (strip == OptionsHost::information_tabs)
        return frame->GetInformationView();
    return nullptr;
}

} // namespace

bool FrameDialogHost::has_tabs_on_top(int strip)
{
    TabView* tabs = strip_of(child(), strip);
    // An unknown strip number answers true as well, since strip_of gives null for it.
    return !tabs || tabs->has_tabs_on_top();
}

void FrameDialogHost::set_tabs_top(int strip)
{
    if (TabView* tabs = strip_of(child(), strip))
        tabs->set_tabs_top();
}

void FrameDialogHost::set_tabs_bottom(int strip)
{
    if (TabView* tabs = strip_of(child(), strip))
        tabs->set_tabs_bottom();
}

void FrameDialogHost::show_tree_tab()
{
    if (NavigationView* pane = navigation())
        pane->select_tab(0);
}

void FrameDialogHost::add_navigator_tab()
{
    if (NavigationView* pane = navigation())
        static_cast<void>(pane->add_portal_tab());
}

void FrameDialogHost::remove_navigator_tab()
{
    if (NavigationView* pane = navigation())
        pane->remove_portal_tab();
}

int FrameDialogHost::selected_tab()
{
    NavigationView* pane = navigation();
    if (!pane)
        return 0;
    // The position is found by comparing item pointers. 0 means the first tab, but also no pane or
    // no match.
    const TabItem* current = pane->current_item();
    for (int i = 0; i < pane->get_tab_count(); ++i)
        if (pane->get_item(i) == current)
            return i;
    return 0;
}

void FrameDialogHost::select_tab(int tab)
{
    if (NavigationView* pane = navigation())
        pane->select_tab(tab);
}

void FrameDialogHost::lock_view_updates(bool locked)
{
    // Qt keeps a flag here, not a count, so one unlock ends several locks.
    if (CChildFrame* frame = child())
        frame->setUpdatesEnabled(!locked);
}

void FrameDialogHost::repaint()
{
    // Only schedules a paint, and has no effect while the frame's updates are locked.
    if (CChildFrame* frame = child())
        frame->update();
}
