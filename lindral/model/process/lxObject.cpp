#include <model/process/lxObject.h>

#include <model/core/Attributes.h>
#include <model/nodes/CachedCast.h>
#include <model/process/DiagramHost.h>
#include <model/process/ElementInserter.h>
#include <model/process/MemberIndex.h>
#include <model/process/lxObjectFactory.h>
#include <model/process/lxProperty.h>
#include <model/process/lxTempObjectCopier.h>
#include <model/process/lxValueSetter.h>
#include <model/process/sValueFinder.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEventFactory.h>
#include <model/nodes/cTree.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <platform/Prompt.h>

#include <kesto/sAttribute.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

sElementFactory* event_factory = nullptr; // not owned; set by the diagram document

// The type link_core_object worked out last on the thread, and for which object (not owned).
struct LinkedType
{
    const lxObject* object = nullptr;
    sType type;
};
thread_local LinkedType linked_type;

thread_local int syncs_after_reading = 0; // SyncAfterReading scopes alive on the thread
// The innermost scope's list of symbols synchronised as they were closed (not owned); null:
// none synchronises before the pass.
thread_local std::vector<lxObject*>* synced_on_close = nullptr;

// What the definitions give an element that holds no attribute of the key, found by the first
// such element while a DefinitionsSettled scope lives.
struct Inherited
{
    const sElement* definition; // not owned
    sKey key;
    const sAttribute* found; // not owned; null when the definitions hold none
};
// The children of a definition that the key "is_autocreate" marks, in their order, found by the
// first element of the definition synchronising while a DefinitionsSettled scope lives.
struct Marked
{
    const sElement* definition;      // not owned
    std::vector<sElement*> children; // not owned
};
// The scope's findings; null while none lives on the thread. A few: a kind or two, a key or two.
struct Settled
{
    std::vector<Inherited> inherited;
    std::vector<Marked> marked;
};
thread_local Settled* settled = nullptr;

long number(const sAttributes* a, const sKey& key)
{
    return static_cast<long>(a->get_value(key));
}

// Taken by value: a value made for the call is moved into the attribute, not copied again.
void set(sAttributes* a, const sKey& key, sValue value)
{
    set_attribute(a, key, std::move(value));
}

} // namespace

sType object_type_named(const std::string& name)
{
    struct Last
    {
        std::string name;
        sType type;
        bool known = false;
    };
    thread_local Last last;
    if (!last.known || last.name != name) {
        last.type = sType(name.c_str());
        last.name = name;
        last.known = true;
    }
    return last.type;
}

sType take_linked_object_type(lxObject* object)
{
    if (linked_type.object == object && object) {
        linked_type.object = nullptr;
        return linked_type.type;
    }
    return object_type_named(object->get_object_type());
}

lxObject::lxObject() = default;

lxObject::~lxObject() = default;

std::string lxObject::get_object_type()
{
    return get_value(keys::object_type).get_string();
}

bool lxObject::has_content()
{
    return true;
}

void lxObject::set_core_object(CoreObject* object)
{
    core_object = object;
}

CoreObject* lxObject::get_core_object()
{
    return core_object;
}

bool lxObject::link_core_object(sElement* context)
{
    static_cast<void>(context);
    CoreObject* found = nullptr;
    linked_type.object = nullptr;
    auto* parent = class_cast<lxObject>(get_parent());
    if (parent && parent->get_core_object()) {
        const sType type = object_type_named(get_object_type());
        linked_type = {this, type};
        MemberIndex* index = member_index().get();
        sElement* member =
            index ? index->find(parent->get_core_object(), get_value(keys::id), type)
                  : parent->get_core_object()->find_member(keys::id, get_value(keys::id), type, 0);
        found = class_cast<CoreObject>(member);
    }
    set_core_object(found);
    return found != nullptr;
}

void lxObject::select(bool selected)
{
    static_cast<void>(selected);
}

void lxObject::open()
{
    if (core_object && !core_object->has_value(keys::temporary_created_coreobject, 1)) {
        core_object->activate();
        return;
    }
    if (is_of_type(types::lx_support_app))
        inform(string_ids::SupportAppExpired, false);
}

void lxObject::click()
{
    select(true);
}

void lxObject::double_click()
{
    open();
}

void lxObject::show_properties()
{
    if (core_object)
        core_object->show_properties();
}

void lxObject::show_roles()
{
    if (core_object)
        core_object->show_roles();
}

void lxObject::print_help_text()
{
    if (!core_object)
        return;
    if (DiagramHost* host = diagram_host().get())
        host->fetch_help_text(core_object);
    std::unique_ptr<sEvent> event(create_event(types::print_helptext_event));
    if (!event)
        return;
    set(event.get(), keys::pathname, core_object->get_value(keys::pathname));
    set(event.get(), keys::description, core_object->get_value(keys::description));
    publish(*event);
}

void lxObject::open_from_command()
{
    open();
}

void lxObject::create_shortcut()
{
    if (!core_object)
        return;
    auto* activation = dynamic_cast<sElement*>(core_object->make_activation_event());
    std::unique_ptr<sEvent> event(create_event(types::create_shortcut_event));
    if (!event) {
        delete activation;
        return;
    }
    if (activation && event->insert(activation) != 0)
        delete activation;
    publish(*event);
}

void lxObject::sync_in()
{
    sElement::sync_in();
    sElement* definition = get_post_fallback();
    if (!definition)
        return;
    lxObjectFactory factory;
    lxElementInserter inserter(&factory, this, keys::is_autocreate);
    if (!settled) {
        definition->loop(inserter);
        return;
    }
    // The children the flag marks are the same for every element of the definition: each
    // element asks only whether it takes a member of their types.
    auto known = std::find_if(settled->marked.begin(), settled->marked.end(),
                              [&](const Marked& m) { return m.definition == definition; });
    if (known == settled->marked.end()) {
        Marked found{definition, {}};
        for (int i = 0; i < definition->get_n_members(); ++i)
            if (inserter.is_marked(definition->get_member(i)))
                found.children.push_back(definition->get_member(i));
        settled->marked.push_back(std::move(found));
        known = settled->marked.end() - 1;
    }
    // Creating a member may make another definition's findings: held by index, not iterator.
    const std::size_t at = static_cast<std::size_t>(known - settled->marked.begin());
    // A symbol read without members takes just the room of those it makes, rather than the
    // first step of a growing list: a diagram makes them for each of its thousands of symbols.
    if (get_n_members() == 0) {
        int taken = 0;
        for (sElement* child : settled->marked[at].children)
            taken += inserter.takes(child) ? 1 : 0;
        reserve_members(taken);
    }
    for (std::size_t i = 0; i < settled->marked[at].children.size(); ++i) {
        sElement* child = settled->marked[at].children[i];
        if (inserter.takes(child))
            inserter.process(child);
    }
}

void lxObject::signal_post_read()
{
    if (syncs_after_reading == 0) {
        sElement::signal_post_read();
        return;
    }
    // Only a symbol: the others read their parents or the elements they hold, which the pass
    // afterwards gives them whole.
    if (!synced_on_close || get_n_members() != 0 || !get_post_fallback() ||
        !class_cast<lxSymbol>(this))
        return;
    synced_on_close->push_back(this);
    sync_in();
}

lxObject::SyncAfterReading::SyncAfterReading(std::vector<lxObject*>* synced_on_close)
    : outer_list(::synced_on_close)
{
    ++syncs_after_reading;
    ::synced_on_close = synced_on_close;
}

lxObject::SyncAfterReading::~SyncAfterReading()
{
    --syncs_after_reading;
    ::synced_on_close = outer_list;
}

lxObject::DefinitionsSettled::DefinitionsSettled() : outermost(settled == nullptr)
{
    if (outermost)
        settled = new Settled();
}

lxObject::DefinitionsSettled::~DefinitionsSettled()
{
    if (!outermost)
        return;
    delete settled;
    settled = nullptr;
}

void lxObject::set_synced(sElement* element, const sKey& key, sValue value)
{
    const sElement* definition = element->get_post_fallback();
    // With a set searched before its own, or a key of its own, the element is its own case.
    if (!settled || !definition || element->get_pre_fallback() || element->find(key, 0)) {
        set(element, key, std::move(value));
        return;
    }
    // The deep lookup of an element holding no attribute of the key searches its definitions
    // only: what set_value takes from them for a new attribute, the same for all of a kind.
    const auto known =
        std::find_if(settled->inherited.begin(), settled->inherited.end(), [&](const Inherited& i) {
            return i.definition == definition && i.key == key;
        });
    const sAttribute* inherited =
        known != settled->inherited.end() ? known->found : element->find(key, 1);
    if (known == settled->inherited.end())
        settled->inherited.push_back({definition, key, inherited});
    // Made with its view: one change, one tick.
    auto* fresh = new sAttribute(key, std::move(value), inherited ? inherited->get_view() : 0);
    if (inherited)
        fresh->set_type(inherited->get_type());
    element->add_absent(*fresh);
    if (fresh->get_group() != element)
        delete fresh; // the element's hook refused it
}

void lxObject::set_event_factory(sElementFactory* factory)
{
    event_factory = factory;
}

sElementFactory* lxObject::get_event_factory()
{
    return event_factory;
}

sEvent* lxObject::create_event(const sType& type)
{
    return cTree::make_event(event_factory, type);
}

void lxObject::inform(int string_id, bool information_icon)
{
    const Prompt notice =
        Prompt::Message("", cResString(static_cast<unsigned>(string_id)).get_text(),
                        information_icon ? Prompt::Icon::information : Prompt::Icon::none);
    static_cast<void>(notice.DoModal());
}

void lxSymbol::sync_in()
{
    lxObject::sync_in();
    if (is_of_type(types::activity)) {
        const long code = number(this, keys::activity_type);
        if (code == 3) {
            const std::string component = get_value(keys::component).get_string();
            DiagramHost* host = diagram_host().get();
            sElement* icons = host ? host->get_component_icons() : nullptr;
            if (icons && !component.empty()) {
                const sValue& icon = icons->get_value(sKey(component.c_str()));
                if (!icon.is_empty())
                    set(this, keys::component_gif, icon);
            }
        }
        struct Kind
        {
            long code;
            const char* word;
            const char* bitmap;
        };
        static const Kind kinds[] = {{1, "Manual", "manual"},        {2, "Process", "process"},
                                     {3, "App", "application"},      {4, "File Based", "filebased"},
                                     {7, "File Based", "filebased"}, {6, "Trigger", "trigger"}};
        const char* word = "Activity";
        const char* bitmap = "activity";
        for (const Kind& kind : kinds)
            if (kind.code == code) {
                word = kind.word;
                bitmap = kind.bitmap;
            }
        set_synced(this, keys::category_description, word);
        set_synced(this, keys::bitmap, bitmap);
    } else if (is_of_type(types::control)) {
        static const char* const words[] = {"JOIN", "AND", "OR", "XOR"};
        const long code = number(this, keys::control_type);
        set_synced(this, keys::category_description,
                   code >= 0 && code <= 3 ? words[code] : "Control");
    }
}

std::string lxActivity::get_object_type()
{
    switch (number(this, keys::activity_type)) {
    case 1:
        return "manual";
    case 2:
        return "process";
    case 3:
        return "application";
    case 4:
    case 7:
        return "file_based";
    default:
        return lxSymbol::get_object_type();
    }
}

void lxActivity::select(bool selected)
{
    publish_event(types::selected_activity, keys::object_selected, sValue(selected));
}

void lxActivity::open()
{
    if (number(this, keys::is_dimmed) != 0)
        inform(string_ids::ActivityDisabled, true);
    else if (number(this, keys::is_authorized) == 1)
        lxObject::open();
    else
        inform(string_ids::NotAuthorizedForActivity, true);
}

bool lxDiagram::link_core_object(sElement* context)
{
    DiagramHost* host = diagram_host().get();
    sElement* container = host ? host->get_active_container() : nullptr;
    auto* found = dynamic_cast<CoreObject*>(load_context(container, context));
    if (!found)
        return false;
    set_core_object(found);
    if (number(this, keys::subprocess) % 2 != 0) {
        lxTempObjectCopier copier(this);
        found->loop(copier);
        sync_in();
    }
    return true;
}

bool lxDiagram::has_property(const sType& type)
{
    auto* property = dynamic_cast<lxProperty*>(get_member(type));
    return property && property->has_content();
}

void lxDiagram::open_property(const sType& type)
{
    if (auto* property = dynamic_cast<lxProperty*>(get_member(type)))
        property->open();
}

void lxHeader::sync_in()
{
    lxObject::sync_in();
    int counter = -1;
    for (int i = 0; i < get_n_members(); ++i) {
        sElement* item = get_member(i);
        if (!item->is_of_type(types::lx_header_item) || number(item, keys::is_visible) == 0)
            continue;
        sElement* value_member = item->get_member(types::header_value);
        if (!value_member)
            continue;
        const std::string key_text = value_member->get_value(keys::value_spec_atr).get_string();
        const std::string type_text = value_member->get_value(keys::value_spec_type).get_string();
        const sKey key(key_text.c_str());
        sElement* owner = nullptr;
        sValueFinder finder(&owner, key, sType(type_text.c_str()), -1);
        item->climb(finder);
        if (!owner || owner->get_value(key).is_empty())
            continue;
        ++counter;
        set(item, keys::key_value, owner->get_value(key));
        set(item, keys::column, sValue(static_cast<long>(counter / 4)));
        set(item, keys::row, sValue(static_cast<long>(counter % 4)));
        if (sElement* label = item->get_member(types::header_key))
            set(item, keys::key_string, label->get_value(keys::description));
    }
}

void lxHeader::toggle_visibility()
{
    if (number(this, keys::is_concealable) == 0)
        return;
    const bool hide = number(this, keys::is_visible) != 0;
    lxValueSetter setter(keys::is_visible, hide ? "0" : "1");
    apply_and_recurse(setter);
    lxEventFactory factory;
    const sType& type = hide ? types::header_turned_off : types::header_turned_on;
    std::unique_ptr<sElement> made(factory.create_element(type));
    if (auto* event = dynamic_cast<sEvent*>(made.get()))
        publish(*event);
}
