#include <model/core/CoreObject.h>

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/ContextCreator.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/core/sElementCopier.h>
#include <model/core/sTempObjectInserter.h>

#include <kesto/sElementFactory.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace {

constexpr auto& filterable_key = interned_word<sKey, "filterable">;

// The child as a core object, or null. A menu read inserts many thousands of objects of a few
// classes, and asking the run-time type system of each costs more than the insertion itself, so
// the classes found to be core objects are remembered. Only a class whose core object lies where
// a static cast finds it is remembered; its objects can then be cast so.
CoreObject* as_core_object(sElement* child)
{
    static std::atomic<const std::type_info*> core_classes[4] = {};
    if (!child)
        return nullptr;
    const std::type_info& cls = typeid(*child);
    std::atomic<const std::type_info*>& slot =
        core_classes[(reinterpret_cast<std::uintptr_t>(&cls) >> 4) & 3];
    if (slot.load(std::memory_order_relaxed) == &cls)
        return static_cast<CoreObject*>(child);
    auto* object = dynamic_cast<CoreObject*>(child);
    if (object && object == static_cast<CoreObject*>(child))
        slot.store(&cls, std::memory_order_relaxed);
    return object;
}

} // namespace

CoreObject::CoreObject() = default;

CoreObject::~CoreObject()
{
    delete properties;
}

int CoreObject::insert(sElement* child)
{
    if (auto* object = as_core_object(child))
        object->document = document;
    return sElement::insert(child);
}

int CoreObject::insert_at(sElement* child, int index)
{
    if (auto* object = as_core_object(child))
        object->document = document;
    return sElement::insert_at(child, index);
}

void CoreObject::show_status() {}

bool CoreObject::reserved_check()
{
    return true;
}

void CoreObject::inherit_ids() {}

void CoreObject::refresh_from_parent() {}

sAttributes* CoreObject::make_activation_event()
{
    auto* event = new lxEvent(type_named(get_value(keys::activation_event_type)));
    stamp_with_own_document(event);
    set_attribute(event, keys::description, get_value(keys::description));
    set_attribute(event, keys::bitmap, get_value(keys::bitmap));
    add_context(event);
    return event;
}

void CoreObject::activate()
{
    publish_activation_event();
}

sElement* CoreObject::make_context()
{
    sElement* chain = nullptr;
    ContextCreator creator(&chain);
    apply(creator);
    climb(creator);
    return chain;
}

bool CoreObject::is_recently_changed()
{
    return false;
}

int CoreObject::expand()
{
    loaded = true;
    return 0;
}

bool CoreObject::try_expand()
{
    return expand() != 0;
}

bool CoreObject::reserved_check_with(void*)
{
    return true;
}

sElement* CoreObject::get_properties()
{
    return nullptr;
}

void CoreObject::drop_properties()
{
    delete properties;
    properties = nullptr;
}

void CoreObject::show_properties()
{
    // A plain event: the properties dialog serves whichever document is in front.
    sEvent event(types::view_properties);
    sElement* props = get_properties();
    if (!props)
        return;
    sElementFactory plain;
    sElementCopier copier(&event, &plain);
    props->apply_and_recurse(copier);

    auto* help = new sElement(types::show_help_on_object_type);
    set_attribute(help, keys::help_id_properties_dialog,
                  get_value(keys::help_id_properties_dialog));
    if (event.insert(help) != 0)
        delete help;
    publish(event);
}

void CoreObject::show_roles() {}

int CoreObject::get_order()
{
    return order;
}

void CoreObject::publish_activation_event()
{
    std::unique_ptr<sAttributes> made(make_activation_event());
    if (auto* event = dynamic_cast<sEvent*>(made.get()))
        publish(*event);
}

void CoreObject::insert_temporary_objects()
{
    sElement* meta = get_post_fallback();
    if (!meta || !get_value(keys::temporary_object).is_empty())
        return;
    sTempObjectInserter inserter(this);
    meta->loop(inserter);
}

void CoreObject::add_context(sElement* event)
{
    if (!event)
        return;
    sElement* chain = make_context();
    if (chain && event->insert(chain) != 0)
        delete chain;
}

bool CoreObject::has_parent_process() const
{
    return dynamic_cast<CoreObject*>(find_parent(types::process)) != nullptr;
}

void CoreObject::show_parent_process()
{
    if (auto* process = dynamic_cast<CoreObject*>(find_parent(types::process)))
        process->activate();
}

bool CoreObject::is_filterable() const
{
    return static_cast<bool>(get_value(filterable_key()));
}

bool CoreObject::is_filtered() const
{
    return static_cast<long>(get_value(keys::filtered)) == 1;
}

sEvent* CoreObject::create_event(const sType& type)
{
    auto* event = new lxEvent(type);
    stamp_with_own_document(event);
    add_context(event);
    return event;
}

void CoreObject::stamp_with_own_document(sElement* event) const
{
    if (document)
        DocumentStamper::stamp_with(document, event);
}

namespace {

sElement* walk_context(sElement* root, sElement* chain, bool load)
{
    sElement* current = root;
    for (sElement* level = chain; current && level; level = level->get_member(0)) {
        auto* object = load ? dynamic_cast<CoreObject*>(current) : nullptr;
        if (object && !object->is_loaded())
            static_cast<void>(object->expand());
        const sType type = type_named(level->get_value(keys::type));
        sElement* found = current->find_member(keys::id, level->get_value(keys::id), type, 0);
        if (level->get_n_members() == 0)
            return found;
        current = found;
    }
    return nullptr;
}

} // namespace

sElement* resolve_context(sElement* root, sElement* chain)
{
    return walk_context(root, chain, false);
}

sElement* load_context(sElement* root, sElement* chain)
{
    return walk_context(root, chain, true);
}
