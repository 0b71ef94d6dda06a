#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>

#include "AttributeBlocks.h"

#include <cstring>
#include <string>
#include <utility>


void* sAttribute::operator new(std::size_t size)
{
    return kesto_attribute_blocks::take(size);
}

void sAttribute::operator delete(void* p, std::size_t size) noexcept
{
    kesto_attribute_blocks::give_back(p, size);
}

const sKey sAttribute::no_alias;
const sType sAttribute::no_type;

sAttribute::Rare& sAttribute::rare_fields()
{
    if (!rare)
        rare = new Rare;
    return *rare;
}

sAttribute::sAttribute()
{
    last_changed.update();
}

sAttribute::sAttribute(const sKey& key, const sValue& value, long view) : key(key), value(value)
{
    if (view != 0)
        rare_fields().view = view;
    last_changed.update();
}

sAttribute::sAttribute(const sAttribute& other) : key(other.key), value(other.value)
{
    if (const long view = other.get_view(); view != 0)
        rare_fields().view = view;
    last_changed.update();
}

sAttribute& sAttribute::operator=(const sAttribute& other)
{
    if (this == &other)
        return *this;
    key = other.key;
    if (group) {
        // The new key may be one the list holds already.
        group->keys_distinct = false;
        group->drop_index();
    }
    value = other.value;
    if (const long view = other.get_view(); view != 0 || rare)
        rare_fields().view = view;
    last_changed.update();
    return *this;
}

void sAttribute::set_key(const sKey& new_key)
{
    key = new_key;
    if (group) {
        // The new key may be one the list holds already.
        group->keys_distinct = false;
        group->drop_index();
    }
    last_changed.update();
}

void sAttribute::set_value(const sValue& new_value)
{
    value = new_value;
    last_changed.update();
}

void sAttribute::set_value(sValue&& new_value)
{
    value = std::move(new_value);
    last_changed.update();
}

void sAttribute::set_view(long new_view)
{
    if (new_view != 0 || rare)
        rare_fields().view = new_view;
    last_changed.update();
}

void sAttribute::set_alias(const sKey& new_alias)
{
    if (new_alias != no_alias || rare)
        rare_fields().alias = new_alias;
    last_changed.update();
}

void sAttribute::set_type(const sType& new_type)
{
    if (new_type != no_type || rare)
        rare_fields().type = new_type;
}

bool sAttribute::operator==(const sAttribute& other) const
{
    return this == &other || (key == other.key && value == other.value);
}

const sValue& sAttribute::get_value(const sAttributes* context) const
{
    if (!rare)
        return value;
    const sKey& alias = rare->alias;
    const char* alias_text = alias;
    if (!alias_text)
        return value;
    // The asking list, not the holder: an alias kept in a default element reads the attributes
    // of the element that asks.
    const sAttributes* list = context ? context : group;
    if (!list)
        return sAttributes::nil_value();

    const char* colon = std::strchr(alias_text, ':');
    if (!colon)
        return list->get_value(alias); // the alias is a key already: no interning on lookups

    static const char parent_word[] = "parent";
    const std::size_t parent_length = sizeof(parent_word) - 1;
    if (std::strncmp(alias_text, parent_word, parent_length) == 0) {
        // Each "parent" and the one byte after it climbs one level; "parent:parent:width" is
        // two levels up. A group is counted only when a byte follows the word, so that the scan
        // never steps past the end of the text.
        int levels = 1;
        const char* rest = alias_text + parent_length + 1;
        while (std::strncmp(rest, parent_word, parent_length) == 0 && rest[parent_length]) {
            ++levels;
            rest += parent_length + 1;
        }
        return list->get_parent_value(sKey(rest), levels);
    }

    const sType type(std::string(alias_text, colon).c_str());
    return list->get_typed_parent_value(type, sKey(colon + 1));
}
