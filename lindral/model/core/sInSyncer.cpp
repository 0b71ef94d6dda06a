/*
 * Forwards each visited element to its own sync_in, without a null check.
 */
#include <model/core/sInSyncer.h>

#include <kesto/sElement.h>

void sInSyncer::process(sElement* element)
{
    element->sync_in();
}
