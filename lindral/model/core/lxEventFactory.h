#pragma once

#include <kesto/sElementFactory.h>

// Makes the elements of event trees: "context" elements (and kinds of it) as plain elements, so
// that copied context chains carry no stamp; every other type as an lxEvent, stamped with the
// active document.
class lxEventFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override;
};
