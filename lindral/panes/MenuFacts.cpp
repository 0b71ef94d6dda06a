// What the context menus learn of core objects and of the diagram on screen. The menus live
// below the object model, so this layer, which knows both the objects' classes and the process
// view, answers for them once one of its panes that show menus is made.
#include <panes/MenuFacts.h>

#include <panes/InformationView.h>

#include <shell/CLindralMenu.h>

#include <diagrams/ProcessView.h>

#include <document/OC_Document.h>
#include <document/erpObject.h>
#include <document/pxbObject.h>
#include <document/pxbProcessObject.h>
#include <document/userObject.h>
#include <model/bus/Vocabulary.h>
#include <model/process/lxObject.h>

namespace {

CoreObject* core_object(const sElement& object)
{
    // The menu reads the object; only loading its members changes it, as any first use does.
    return dynamic_cast<CoreObject*>(const_cast<sElement*>(&object));
}

// The process page of the active document: the current process view, else the one of the
// information pane made last.
ProcessView* active_process_view()
{
    if (ProcessView* view = ProcessView::GetCurrentView())
        return view;
    InformationView* pane = InformationView::get_instance();
    return pane ? pane->GetProcessView() : nullptr;
}

lxDiagram* shown_diagram(const ProcessView& view)
{
    sElement* shown = view.get_diagram();
    if (auto* diagram = dynamic_cast<lxDiagram*>(shown))
        return diagram;
    for (int i = 0; shown && i < shown->get_n_members(); ++i)
        if (auto* diagram = dynamic_cast<lxDiagram*>(shown->get_member(i)))
            return diagram;
    return nullptr;
}

class ModelMenuFacts : public MenuObjectFacts
{
public:
    Family family_of(const sElement& object) const override
    {
        // In the order the menus are chosen: user, ERP, process, other process-browser object.
        if (dynamic_cast<const userObject*>(&object))
            return Family::user;
        if (dynamic_cast<const erpObject*>(&object))
            return Family::erp;
        if (dynamic_cast<const pxbProcessObject*>(&object))
            return Family::process;
        if (dynamic_cast<const pxbObject*>(&object))
            return Family::process_browser;
        return Family::none;
    }
    bool has_parent_process(const sElement& object) const override
    {
        const CoreObject* core = core_object(object);
        return core && core->has_parent_process();
    }
    bool is_release4(const sElement& object) const override
    {
        const CoreObject* core = core_object(object);
        return core && core->get_document() && core->get_document()->is_release4();
    }
    int load_members(const sElement& object) const override
    {
        CoreObject* core = core_object(object);
        if (core)
            static_cast<void>(core->expand());
        return object.get_n_members();
    }
    bool active_diagram(Diagram& state) const override
    {
        const ProcessView* view = active_process_view();
        if (!view)
            return false;
        if (lxDiagram* diagram = shown_diagram(*view)) {
            state.has_support_app = diagram->has_property(types::lx_support_app);
            state.has_text = diagram->has_property(types::lx_text);
            state.has_url = diagram->has_property(types::lx_url);
        }
        state.can_fit_in_window = view->CanFitInWindow();
        state.can_actual_size = view->CanActualSize();
        state.can_zoom_in = view->CanZoomIn();
        state.can_zoom_out = view->CanZoomOut();
        state.has_parent_process = view->HasParentProcess();
        state.header_shown = view->IsProcessHeaderShown();
        state.external_codes_shown = view->IsExternalCodeShown();
        return true;
    }
};

} // namespace

void install_menu_facts()
{
    // Installed on demand, never by a global's constructor: a linker that takes only the objects
    // a program refers to would leave those out of a static library, and no menu would open.
    static ModelMenuFacts facts;
    if (!menu_object_facts().get())
        menu_object_facts().install(&facts);
}
