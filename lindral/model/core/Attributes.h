#pragma once

#include <kesto/sAttributes.h>
#include <kesto/sType.h>

#include <string>

// Reading and setting attributes as the program's objects do. Values read from files and from
// the back end are texts: a number is the number such a text holds, as much as a stored one.

// The attribute's text (its value looked up through fallbacks and aliases); the empty text when
// it has none or there is no element.
std::string text_of(const sAttributes* element, const sKey& key);

// The attribute's number, stored as a number or held by its text ("1", " 2" is not one); the
// fallback when there is no element, no value or a text that reads as no number. A double is
// rounded as sValue rounds it.
long number_of(const sAttributes* element, const sKey& key, long fallback = 0);
// The same for a value at hand.
long number_of(const sValue& value, long fallback = 0);

// Sets the attribute; true when it now holds the value, false when the element's hook refused
// the change or there is no element.
bool set_attribute(sAttributes* element, const sKey& key, const sValue& value);
// The same, taking the value's text over rather than copying it.
bool set_attribute(sAttributes* element, const sKey& key, sValue&& value);
bool set_attribute(sAttributes* element, const sKey& key, const std::string& text);
bool set_attribute(sAttributes* element, const sKey& key, const char* text);

// The type a value's text names; the null type for no text, rather than a type of the empty name.
sType type_named(const sValue& name);
