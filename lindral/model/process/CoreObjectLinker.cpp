#include <model/process/CoreObjectLinker.h>

#include <model/core/Attributes.h>
#include <model/nodes/CachedCast.h>
#include <model/process/lxObject.h>
#include <model/process/lxProperty.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/CoreObjectClasses.h>

#include <kesto/sElementFactory.h>

#include <type_traits>
#include <utility>

namespace {

// A temporary object is built here before anything else sees it, and no core object class
// vetoes a change: each value is appended without the change hook (set_new_value), unless the
// object already holds the key or has fallback sets, where set_value decides as ever. Taken by
// value: a value made for the call is moved into the attribute, not copied again.
template <class Object>
constexpr bool hook_allows_all =
    std::is_same_v<decltype(&Object::signal_attribute_change),
                   int (sAttributes::*)(const sAttribute*, sChangeCode::mode, const sValue*)>;
static_assert(hook_allows_all<CoreObject>);

void set(CoreObject* object, const sKey& key, sValue value)
{
    static_cast<void>(object->set_new_value(key, std::move(value)));
}

// Kinds that stand for no object of their own, or for one the back end makes on demand.
bool stands_for_no_object(const sElement* element)
{
    for (const sType* kind : {&types::control, &types::lx_url, &types::lx_support_app,
                              &types::lx_attachment, &types::lx_text, &types::lx_sub_sessions})
        if (element->is_of_type(*kind))
            return true;
    return false;
}

} // namespace

CoreObjectLinker::CoreObjectLinker(sElement* context) : context(context) {}

int CoreObjectLinker::test(sElement* element)
{
    current = class_cast<lxObject>(element);
    if (!current)
        return 0;
    if (current->has_value(keys::object_type, 0))
        return 1;
    // Not held of its own: whether its definitions name a type, the same answer for all the
    // elements of a kind, which a diagram holds by the thousand. The definitions are the
    // metamodel's, which linking leaves as they are: asked once for each definition in a pass.
    const sElement* definition = current->get_post_fallback();
    if (current->get_pre_fallback() || !definition)
        return current->has_value(keys::object_type, 1);
    if (definition != inherited_type.definition)
        inherited_type = {definition, current->has_value(keys::object_type, 1)};
    return inherited_type.named;
}

void CoreObjectLinker::process(sElement* element)
{
    static_cast<void>(element);
    if (!current->link_core_object(context))
        static_cast<void>(make_temporary(current, &parent_values, &last_kind));
}

bool CoreObjectLinker::make_temporary(lxObject* element)
{
    return make_temporary(element, nullptr, nullptr);
}

bool CoreObjectLinker::make_temporary(lxObject* element, ParentValues* known, KindAnswer* kind)
{
    auto* property = class_cast<lxProperty>(element);
    if (property && !property->has_content())
        return false;
    if (!kind || !kind->asked || kind->type != element->get_type()) {
        const bool none = stands_for_no_object(element);
        if (kind)
            *kind = {element->get_type(), true, none};
        if (none)
            return false;
    } else if (kind->none) {
        return false;
    }
    auto* parent_object = class_cast<lxObject>(element->get_parent());
    CoreObject* parent = parent_object ? parent_object->get_core_object() : nullptr;

    sElement* made = get_core_object_factory().create_element(take_linked_object_type(element));
    auto* object = class_cast<CoreObject>(made);
    if (!object || !parent) {
        delete made;
        return false;
    }
    // Room for just the attributes set below, rather than the first step of a growing list:
    // a diagram may make one such object for each of its thousands of symbols.
    const bool activity = element->is_of_type(types::activity);
    const bool application = activity && object->is_of_type(types::application);
    object->reserve_attrs(object->get_n_attrs() + 3 + (activity ? 2 : 0) + (application ? 2 : 0));
    set(object, keys::temporary_created_coreobject, 1L);
    set(object, keys::id, element->get_value(keys::id));
    if (parent->insert(object) != 0) {
        delete object;
        return false;
    }
    object->inherit_ids();

    if (activity) {
        ParentValues read;
        ParentValues& values = known ? *known : read;
        if (!known || known->parent != parent) {
            const sValue& nested = parent->get_value(keys::nested_proc_id);
            const sValue& id = nested.is_empty() ? parent->get_value(keys::id) : nested;
            values = {parent, sValue(id.get_string()), parent->get_value(keys::proc_vers)};
        }
        set(object, keys::process_id, values.process_id);
        set(object, keys::proc_vers, values.proc_vers);
        if (application) {
            set(object, keys::component, element->get_value(keys::component));
            set(object, keys::release, element->get_value(keys::release));
        }
    }
    element->set_core_object(object);
    set(object, keys::lx_object, 1L);
    return true;
}
