#pragma once

#include <kesto/sElementFunction.h>
#include <kesto/sKey.h>
#include <kesto/sValue.h>

// Sets one key to one value on every visited element.
class sValueSetter : public sElementFunction
{
public:
    // Keeps copies of both.
    sValueSetter(const sKey& key, const sValue& value);

    void process(sElement* element) override;

protected:
    sKey key;
    sValue value;
};
