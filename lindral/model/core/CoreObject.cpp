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

#include <kesto/sString.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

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

// What a few core objects hold beyond the others, by object: the properties cached for a
// dialog and the path of a file fetched from the back end. Objects are made and deleted on more
// than one thread; the table is only looked at for an object that has an entry.
struct Extras
{
    sElement* properties = nullptr; // owned
    sString local_file;
};

class ExtrasTable
{
public:
    // Made on first use and never destroyed, so that core objects that are globals may die in
    // any order at exit.
    static ExtrasTable& instance()
    {
        static auto* table = new ExtrasTable();
        return *table;
    }

    sElement* properties_of(const CoreObject* object)
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto found = table.find(object);
        return found == table.end() ? nullptr : found->second.properties;
    }
    std::string local_file_of(const CoreObject* object)
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto found = table.find(object);
        return found == table.end() ? std::string() : found->second.local_file.get();
    }
    // The properties before, now the caller's.
    sElement* swap_properties(const CoreObject* object, sElement* made)
    {
        const std::lock_guard<std::mutex> hold(lock);
        Extras& extras = table[object];
        sElement* before = extras.properties;
        extras.properties = made;
        return before;
    }
    void set_local_file(const CoreObject* object, const std::string& path)
    {
        const std::lock_guard<std::mutex> hold(lock);
        table[object].local_file = path.c_str();
    }
    // The object's entry goes; its properties are the caller's.
    sElement* drop(const CoreObject* object)
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto found = table.find(object);
        if (found == table.end())
            return nullptr;
        sElement* properties = found->second.properties;
        table.erase(found);
        return properties;
    }

private:
    std::mutex lock;
    std::unordered_map<const CoreObject*, Extras> table;
};

} // namespace

CoreObject::CoreObject() = default;

CoreObject::~CoreObject()
{
    if (has_extras)
        delete ExtrasTable::instance().drop(this);
}

std::string CoreObject::get_local_file() const
{
    return has_extras ? ExtrasTable::instance().local_file_of(this) : std::string();
}

sElement* CoreObject::cached_properties() const
{
    return has_extras ? ExtrasTable::instance().properties_of(this) : nullptr;
}

sElement* CoreObject::keep_properties(sElement* made)
{
    if (!made && !has_extras)
        return nullptr;
    has_extras = true;
    delete ExtrasTable::instance().swap_properties(this, made);
    return made;
}

void CoreObject::set_local_file(const std::string& path)
{
    has_extras = true;
    ExtrasTable::instance().set_local_file(this, path);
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
    static_cast<void>(keep_properties(nullptr));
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
