#pragma once

#include <model/process/ValueSetter.h>

// Sets the key to the value on every diagram object visited, owned or not, and on nothing else.
class lxValueSetter : public ValueSetter
{
public:
    lxValueSetter(const sKey& key, const sValue& value);

    int test(sElement* element) override;
};
