/*
 * Fills each copy by looping over its source's attributes, once the copy is in the tree.
 */
#include <model/core/sElementCopier.h>

#include <model/core/sAttributeCopier.h>

#include <kesto/sElement.h>

sElementCopier::sElementCopier(sElement* root, sElementFactory* factory)
    : sElementBuilder(root, factory)
{
}

void sElementCopier::post_build(sElement* source, sElement* made)
{
    sAttributeCopier copier(made);
    source->loop(copier);
}
