#include <model/nodes/lxNode.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNodeSyncer.h>
#include <model/nodes/lxNodeFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/sTempObjectVisitor.h>
#include <model/places/lxPlace.h>

#include <memory>

namespace {

bool declares_temporary_object(const sElement* meta_child)
{
    return static_cast<long>(meta_child->get_value(keys::temporary_object)) == 1;
}

} // namespace

lxNode::lxNode() = default;

lxNode::~lxNode() = default;

void lxNode::sync_in()
{
    label = get_value(keys::description).get_string();
    set_changed();
    expanded = static_cast<bool>(get_value(keys::expanded));
}

void lxNode::sync_out()
{
    static_cast<void>(set_value(keys::expanded, sValue(expanded)));
    static_cast<void>(set_value(keys::selected, sValue(is_selected())));
    static_cast<void>(set_value(keys::description, sValue(label.c_str())));
}

void lxNode::do_write(sWritableContext* context, iostage stage, void* cookie)
{
    if (!is_temporary())
        sElement::do_write(context, stage, cookie);
}

bool lxNode::on_expanding()
{
    if (auto* object = dynamic_cast<CoreObject*>(core_object)) {
        object->expand();
        if (object->is_filterable())
            set_visible(this, !object->is_filtered());
    }
    set_changed();
    cTreeNodeSyncer syncer(0);
    apply(syncer);
    return cTreeNode::on_expanding();
}

bool lxNode::on_selected()
{
    if (auto* object = dynamic_cast<CoreObject*>(core_object))
        object->show_status();
    return cTreeNode::on_selected();
}

void lxNode::load_images()
{
    const sValue& bitmap = get_value(keys::bitmap);
    if (bitmap.is_empty())
        return;
    const std::string path = lxPlace(bitmap.get_string(), "bitmap").get_path();
    for (int state = 0; state < image_states; ++state)
        set_image(state, path.c_str());
}

sElement* lxNode::make_activation_element()
{
    auto* object = dynamic_cast<CoreObject*>(core_object);
    if (!object)
        return nullptr;
    sAttributes* event = object->make_activation_event();
    if (auto* element = dynamic_cast<sElement*>(event))
        return element;
    delete event;
    return nullptr;
}

void lxNode::open()
{
    activate();
}

void lxNode::activate()
{
    std::unique_ptr<sElement> element(make_activation_element());
    if (auto* event = dynamic_cast<sEvent*>(element.get()))
        publish(*event);
}

bool lxNode::is_end_node()
{
    return static_cast<bool>(get_value(keys::is_end_node));
}

void lxNode::copy_from_core_object()
{
    if (!core_object)
        return;
    static_cast<void>(set_value(keys::description, core_object->get_value(keys::description)));
    static_cast<void>(set_value(keys::id, core_object->get_value(keys::id)));
    auto* object = dynamic_cast<sElement*>(core_object);
    sElement* meta = object ? object->get_post_fallback() : nullptr;
    for (int i = 0; meta && i < meta->get_n_members(); ++i) {
        const sElement* entry = meta->get_member(i);
        const sValue& link = entry->get_value(keys::link_name);
        if (!declares_temporary_object(entry) || link.is_empty())
            continue;
        const sKey key(link.get_pointer());
        static_cast<void>(set_value(key, core_object->get_value(key)));
    }
}

void lxNode::insert_temp_nodes()
{
    sElement* meta = get_post_fallback();
    if (!meta || is_temporary())
        return;
    lxNodeFactory factory;
    for (int i = 0; i < meta->get_n_members(); ++i) {
        sElement* entry = meta->get_member(i);
        if (!declares_temporary_object(entry) || get_member(entry->get_type()))
            continue;
        sElement* made = factory.create_element(entry->get_type());
        if (!made || !sTempObjectVisitor::insert_first(this, made)) {
            delete made;
            continue;
        }
        RecursiveMetaLinker linker(nullptr);
        made->apply(linker);
    }
}

bool lxNode::is_temporary() const
{
    return !get_value(keys::temporary_object).is_empty();
}
