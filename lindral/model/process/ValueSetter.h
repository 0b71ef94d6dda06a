#pragma once

#include <kesto/sElementFunction.h>
#include <kesto/sKey.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

// Passes the elements that own an attribute of the key (fallbacks do not count); does nothing to
// them. The base of the functions that change one attribute over a diagram.
class AttributeManipulator : public sElementFunction
{
public:
    explicit AttributeManipulator(const sKey& key);

    int test(sElement* element) override;

protected:
    sKey key;
};

// Sets the key to the value on the elements that already own the key, so that a pass over a
// whole diagram changes a flag where it is kept and adds it nowhere else. Unlike the model's
// sValueSetter, which sets every visited element.
class ValueSetter : public AttributeManipulator
{
public:
    // Keeps copies of both.
    ValueSetter(const sKey& key, const sValue& value);

    void process(sElement* element) override;

protected:
    sValue value;
};

// Sets the key to the value on every element of the type or of a derived type, whether or not
// it owns the key yet.
class TypedValueSetter : public ValueSetter
{
public:
    TypedValueSetter(const sType& type, const sKey& key, const sValue& value);

    int test(sElement* element) override;

protected:
    sType type;
};
