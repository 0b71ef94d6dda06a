#pragma once

#include <model/core/sElementCopier.h>

// An element copier for event trees: besides the attributes, each copy keeps its source's meta
// element (post-fallback), so a copied event answers like the original.
class lxEventCopier : public sElementCopier
{
public:
    lxEventCopier(sElement* root, sElementFactory* factory);

    void post_build(sElement* source, sElement* made) override;
};
