/*
 * Runs the base attribute copy, then points the copy at its source's meta element, which both
 * share.
 */
#include <model/core/lxEventCopier.h>

#include <kesto/sElement.h>

lxEventCopier::lxEventCopier(sElement* root, sElementFactory* factory)
    : sElementCopier(root, factory)
{
}

void lxEventCopier::post_build(sElement* source, sElement* made)
{
    sElementCopier::post_build(source, made);
    made->set_post_fallback(source->get_post_fallback());
}
