#pragma once

#include <kesto/sElementFactory.h>

// Makes the core object class for an object type; the first matching row of the table in
// do_create_element decides, by type test, so the metamodel's type hierarchy picks the class.
// Every element it makes is a CoreObject; create_element gives it the requested type.
class lxCoreObjectFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override;
};
