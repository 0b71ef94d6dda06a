/*
 * Carries values from source to target, using the visited attribute only for its key.
 */
#include <model/core/sAttributeSynchronizer.h>

#include <model/core/Attributes.h>
#include <model/core/sTempObjectVisitor.h>

#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>

void sAttributeSynchronizer::process(sAttribute* attribute)
{
    if (!source || !target || !attribute)
        return;
    const sKey& key = attribute->get_key();
    const sValue theirs = source->get_value(key); // a copy: the target may be the source
    // An empty source value clears a target's "5"; a source "0" against an empty target writes
    // nothing.
    if (sTempObjectVisitor::is_set(target->get_value(key)) || sTempObjectVisitor::is_set(theirs))
        set_attribute(target, key, theirs);
}
