#include <diagrams/ViewerControl.h>

#include <diagrams/ModelUnits.h>
#include <diagrams/ProcessView.h>
#include <diagrams/sHeaderPainter.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/Attributes.h>
#include <model/core/DocumentCore.h>
#include <model/core/DocumentStamper.h>
#include <model/core/sElementCopier.h>
#include <model/process/ProcessDoc.h>

#include <kesto/sElementFactory.h>

#include <QMetaObject>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

long number(const sElement& e, const char* key)
{
    return long(e.get_value(sKey(key)));
}

} // namespace

ViewerControl::ViewerControl(ProcessDoc* doc, ProcessView* view) : doc(doc), view(view)
{
    for (const sType& type :
         {types::show_process, types::clear_process, types::dropped, types::header_created,
          types::header_turned_on, types::header_turned_off, types::print_tree,
          types::print_process, types::set_external_code})
        subscribe(type, nullptr);
    DocumentStamper::stamp_with_active(&stamp_holder);
}

ViewerControl::~ViewerControl()
{
    unsubscribeAll();
}

sElement* ViewerControl::get_settings() const
{
    // Looked up each time through the stamp: the record may have gone, or its settings changed.
    DocumentCore* core = document_core().get();
    OC_Document* record = core ? core->find_stamped_record(&stamp_holder) : nullptr;
    return record ? core->get_record_settings(record, types::gct, {types::process_view}) : nullptr;
}

void ViewerControl::process(sEvent& event)
{
    if (!DocumentStamper::same_stamp(&stamp_holder, &event))
        return;
    auto& element = static_cast<sElement&>(event);
    sElement* settings = view->get_settings();
    if (event.is_of_type(types::show_process)) {
        // The context is a copy: the event and its members belong to whoever published it.
        sElement copies;
        sElementFactory plain;
        sElementCopier copier(&copies, &plain);
        for (int i = 0; i < element.get_n_members(); ++i)
            element.get_member(i)->apply_and_recurse(copier);
        std::unique_ptr<sElement> context(copies.get_n_members() > 0 ? copies.get_member(0)
                                                                     : nullptr);
        if (context && copies.remove(context.get()) != 0)
            static_cast<void>(context.release());
        show_file(text_of(&element, keys::pathname).c_str(), context.get());
    } else if (event.is_of_type(types::clear_process)) {
        if (doc)
            doc->clear();
        view->RebuildPainters();
    } else if (event.is_of_type(types::dropped)) {
        if (element.get_value(keys::dropped_process).is_empty())
            return;
        show_file(text_of(&element, keys::dropped_process).c_str(), nullptr);
    } else if (event.is_of_type(types::header_created)) {
        const int x = model_units::hold(number(element, "x"));
        const int y = model_units::hold(number(element, "y"));
        const int width = model_units::hold(number(element, "width"));
        if (view->is_painting()) {
            // The header announces itself while it is drawn; the view's mapping and scroll
            // range change only once that paint is over.
            std::weak_ptr<int> alive = lifetime;
            QMetaObject::invokeMethod(
                view,
                [this, alive, x, y, width] {
                    if (alive.expired())
                        return;
                    header_created(x, y, width);
                    refresh_if_shown();
                },
                Qt::QueuedConnection);
            return;
        }
        header_created(x, y, width);
    } else if (event.is_of_type(types::header_turned_on)) {
        view->viewport()->repaint();
        set_attribute(settings, keys::header, "1");
        return;
    } else if (event.is_of_type(types::header_turned_off)) {
        view->SetHeaderOffset(0, 0);
        // A stored value other than 0 and 1 keeps the header hidden and stays as it is.
        if (text_of(settings, keys::header) == "1")
            set_attribute(settings, keys::header, "0");
    } else if (event.is_of_type(types::print_process)) {
        view->PrintProcess();
    } else if (event.is_of_type(types::set_external_code)) {
        const bool shown = long(element.get_value(keys::is_visible)) != 0;
        if (doc)
            doc->set_external_code_visibility(sValue(shown ? 1L : 0L));
        set_attribute(settings, keys::external_code, shown ? "1" : "0");
    }
    refresh_if_shown();
}

void ViewerControl::show_file(const char* path, sElement* context)
{
    if (doc)
        doc->load(path, types::pmx, context);
    view->RebuildPainters();
    view->ApplyHeaderSetting(3);
    view->ApplyExternalCodeSetting(3);
}

void ViewerControl::header_created(int x, int y, int width)
{
    // The offset moves the diagram down below the header: that is the room the header takes,
    // which the symbols' extent does not hold yet. A diagram wider than its header keeps its
    // width.
    view->SetHeaderOffset(x, y);
    // Computed from the symbols each time: a header announced again makes the same room.
    const QSize symbols = view->ComputeExtent();
    view->SetExtent(model_units::hold(std::max(width + 10LL, 0LL + symbols.width())),
                    model_units::hold(0LL + symbols.height() + std::max(0, y)));
}

void ViewerControl::refresh_if_shown()
{
    if (view->IsPaneShown())
        view->RefreshDiagram();
}
