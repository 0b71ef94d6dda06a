/*
 * Reads attributes with a default standing in for a null element, and writes them through
 * set_value, whose zero result becomes true.
 */
#include <model/core/Attributes.h>

#include <utility>

std::string text_of(const sAttributes* element, const sKey& key)
{
    return element ? element->get_value(key).get_string() : std::string();
}

long number_of(const sValue& value, long fallback)
{
    // The kind is tested before converting, so a value of neither kind gives the fallback and not
    // whatever the conversion would make of it.
    if (value.is_long() || value.is_double())
        return long(value);
    return fallback;
}

long number_of(const sAttributes* element, const sKey& key, long fallback)
{
    return element ? number_of(element->get_value(key), fallback) : fallback;
}

bool set_attribute(sAttributes* element, const sKey& key, const sValue& value)
{
    return element && element->set_value(key, value) == 0;
}

bool set_attribute(sAttributes* element, const sKey& key, sValue&& value)
{
    return element && element->set_value(key, std::move(value)) == 0;
}

bool set_attribute(sAttributes* element, const sKey& key, const std::string& text)
{
    // The text passes as a C string and so ends at its first null character.
    return set_attribute(element, key, sValue(text.c_str()));
}

bool set_attribute(sAttributes* element, const sKey& key, const char* text)
{
    return set_attribute(element, key, sValue(text));
}

sType type_named(const sValue& name)
{
    return name.is_empty() ? sType() : sType(name.get_pointer());
}
