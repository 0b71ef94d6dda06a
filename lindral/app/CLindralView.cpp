/*
 * Ties one document's view to the panes of its own child frame. Construction only listens to the
 * frame's window state; BindPanes later asks the frame for its panes and loads them from the
 * document's core record. From then on, activation flows from the frame through OnActivateView to
 * the information pane.
 */
#include <app/CLindralView.h>

#include <app/CChildFrame.h>
#include <app/CLindralDoc.h>

#include <diagrams/ProcessView.h>
#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <shell/workbar/LindralBarView.h>

#include <kesto/sElement.h>

CLindralView::CLindralView(CChildFrame* frame, CLindralDoc* doc)
    : QObject(frame), frame(frame), document(doc)
{
    // The frame is the view's window: its activation is the view's. A frame being destroyed is
    // deactivated too, once it is no child frame any more: that is no activation of the view.
    QMdiSubWindow* window = frame;
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [this, window](Qt::WindowStates before, Qt::WindowStates now) {
                if (!qobject_cast<CChildFrame*>(window))
                    return;
                // The signal also reports maximizing and minimizing, so only a change of the
                // active bit counts: active to active plus maximized calls nothing.
                const bool was_active = before.testFlag(Qt::WindowActive);
                const bool is_active = now.testFlag(Qt::WindowActive);
                if (was_active != is_active)
                    OnActivateView(is_active);
            });
}

void CLindralView::OnActivateView(bool activate)
{
    // The null test comes first, so an activation that arrives before BindPanes does nothing.
    if (information && frame->GetPane(frame->GetActivePane()) == information)
        information->OnActivateView(activate);
}

void CLindralView::BindPanes()
{
    OC_Document* record =
        ObjectCore::exists() ? ObjectCore::instance().find_document(document) : nullptr;
    // The frame's own panes, never the latest made: another document's frame has its own.
    work_bar = frame->GetPane(Pane::work_bar);
    navigation = frame->GetNavigationView();
    information = frame->GetInformationView();
    list = frame->GetListView();
    if (navigation) {
        navigation->attach_document(document);
        navigation->setUpdatesEnabled(true);
    }
    if (!record)
        return;
    // A process document that the view already holds is not set again.
    if (ProcessView* process = information ? information->GetProcessView() : nullptr)
        if (process->get_process_doc() != record->get_process_doc())
            process->set_process_doc(record->get_process_doc());
    if (list) {
        lxTree* tree = record->get_tree();
        // With no tree, or a selected node of another type, the list is still initialized, with a
        // null object.
        auto* node = tree ? dynamic_cast<lxNode*>(tree->get_selected_node()) : nullptr;
        auto* object = node ? dynamic_cast<sElement*>(node->get_core_object()) : nullptr;
        list->initialize(record->get_settings(types::gct, {types::list_view}), object);
    }
    record->set_view(this);
    if (auto* bar_view = dynamic_cast<LindralBarView*>(work_bar))
        bar_view->LoadShortcutBar();
}
