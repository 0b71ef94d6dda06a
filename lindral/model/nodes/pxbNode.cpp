#include <model/nodes/pxbNode.h>

#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>

#include <memory>

pxbProcess::~pxbProcess() = default;

void pxbProcess::show_in_process_view(bool select)
{
    set_masked(true);
    std::unique_ptr<sElement> shown(make_activation_element());
    auto* object = dynamic_cast<CoreObject*>(get_core_object());
    DocumentCore* core = document_core().get();
    sElement* setting = core && object ? core->get_process_view(object->get_document()) : nullptr;
    if (setting && shown) {
        if (setting->get_n_members() > 0)
            static_cast<void>(setting->destroy(setting->get_member(0)));
        if (setting->insert(shown.get()) == 0)
            static_cast<void>(shown.release());
    }
    if (select)
        static_cast<void>(this->select());
    update(0);
}
