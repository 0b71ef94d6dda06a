#pragma once

#include <model/core/sElementBuilder.h>

// A builder that copies: each made element gets every own attribute of its source. Applied to an
// element and its subtree, parents first, it puts a copy of the subtree under root.
class sElementCopier : public sElementBuilder
{
public:
    sElementCopier(sElement* root, sElementFactory* factory);

    void post_build(sElement* source, sElement* made) override;
};
