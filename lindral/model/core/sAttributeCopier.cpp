#include <model/core/sAttributeCopier.h>

#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>
#include <model/core/Attributes.h>

void sAttributeCopier::process(sAttribute* attribute)
{
    // The value as the source shows it, an alias resolved in the source's own list. A target
    // that vetoes a value keeps its own.
    if (target && attribute)
        set_attribute(target, attribute->get_key(), attribute->get_value(nullptr));
}
