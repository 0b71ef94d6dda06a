#pragma once

#include <kesto/sElementFactory.h>

// Makes the work-tree node class for a node type, first match by type test; create_element gives
// the node the requested type.
class lxNodeFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override;
};
