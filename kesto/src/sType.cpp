#include <kesto/sType.h>

int sTypeInfo::set_base(sTypeInfo* type_base)
{
    if (base)
        return base == type_base ? 0 : 1;
    // A base deriving from this type would close a loop, and the type test would never end.
    if (type_base && type_base->is_of_type(this))
        return 1;
    base = type_base;
    return 0;
}

bool sTypeInfo::is_of_type(const sTypeInfo* other) const
{
    if (!other)
        return true;
    for (const sTypeInfo* type = this; type; type = type->base)
        if (type == other)
            return true;
    return false;
}

sTypeInfo* sTypeTable::xlate(const sString& type_name, int create)
{
    const std::lock_guard<std::mutex> guard(lock);
    return find_or_add(type_name, create);
}

sTypeInfo* sTypeTable::find_or_add(const sString& type_name, int create)
{
    if (sTypeInfo* stored = find(type_name))
        return stored;
    if (!create)
        return nullptr;
    insert(type_name, sTypeInfo(type_name));
    return find(type_name);
}

sType::sType(const char* type_name)
{
    if (type_name)
        info = types().xlate(type_name, 1);
}

sType::operator const char*() const
{
    const char* name = info ? static_cast<const char*>(*info) : nullptr;
    return name ? name : "";
}

sType sType::get_base() const
{
    return info ? sType(info->get_base()) : sType();
}

int sType::set_base(const sType& type_base)
{
    return info ? info->set_base(type_base.info) : 1;
}

bool sType::is_of_type(const sType& other) const
{
    if (!other.info)
        return true;
    return info && info->is_of_type(other.info);
}

sTypeTable& sType::types()
{
    // Never destroyed: types must stay valid during every other global's destructor. The
    // registry stays reachable from here, so a leak check does not count it.
    static sTypeTable* const table = new sTypeTable;
    return *table;
}

sTypeInfo* sTypeTable::xlate(const char* type_name, int create)
{
    const std::lock_guard<std::mutex> guard(lock);
    // Orders as the table's own comparison: the name against the node's key, byte-wise.
    auto by_text = [](const void* key, const AvlNode* node) {
        return -item(node).key.compare(static_cast<const char*>(key));
    };
    if (AvlNode* node = getNode(type_name, by_text))
        return &item(node).value;
    if (!create)
        return nullptr;
    return find_or_add(sString(type_name), create);
}
