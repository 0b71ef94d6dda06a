/*
 * Lets the refresher act on the workplace document behind a record. Each method goes from the
 * record to its document and, for the panes, on to the view and the frame; where a link is null,
 * the call does nothing or reports state 0. A freeze must be followed by a call with `freeze`
 * false, or the panes stay undrawn.
 */
#include <app/ProgramRefresherHost.h>

#include <document/OC_Document.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <shell/PaneHost.h>
#include <app/CChildFrame.h>
#include <app/CLindralDoc.h>
#include <app/CLindralView.h>

namespace {

CLindralDoc* document_of(OC_Document* record)
{
    return record ? record->get_document() : nullptr;
}

} // namespace

int ProgramRefresherHost::get_connection_state(OC_Document* record)
{
    CLindralDoc* doc = document_of(record);
    return doc ? doc->GetConnectionState() : 0;
}

void ProgramRefresherHost::freeze_redraw(OC_Document* record, bool freeze)
{
    CLindralDoc* doc = document_of(record);
    CChildFrame* frame = doc ? doc->GetChildFrame() : nullptr;
    CLindralView* view = doc ? doc->GetLindralView() : nullptr;
    if (!frame || !view)
        return;
    // The work tree's control lies in the navigation pane and waits with it.
    if (NavigationView* navigation = view->GetNavigationView();
        navigation && frame->IsPaneVisible(Pane::navigation)) {
        navigation->setUpdatesEnabled(!freeze);
        // Draws at once instead of waiting for the event loop.
        if (!freeze)
            navigation->repaint();
    }
    if (LindralListView* list = view->GetListView(); list && frame->IsPaneVisible(Pane::list))
        list->set_redraw(!freeze);
}

// Unlike the freeze, this reaches the list pane whether or not it is visible.
void ProgramRefresherHost::forget_list_element(OC_Document* record)
{
    CLindralDoc* doc = document_of(record);
    CLindralView* view = doc ? doc->GetLindralView() : nullptr;
    if (LindralListView* list = view ? view->GetListView() : nullptr)
        list->show(nullptr);
}
