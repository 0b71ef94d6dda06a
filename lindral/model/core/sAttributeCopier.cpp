#include <model/core/sAttributeCopier.h>

#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>

sAttributeCopier::sAttributeCopier(sAttributes* target) : target(target) {}

void sAttributeCopier::process(sAttribute* attribute)
{
    // The value as the source shows it, an alias resolved in the source's own list. A target
    // that vetoes a value keeps its own.
    if (target && attribute)
        static_cast<void>(target->set_value(attribute->get_key(), attribute->get_value(nullptr)));
}
