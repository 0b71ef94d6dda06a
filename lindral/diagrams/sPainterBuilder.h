#pragma once

#include <model/core/sElementBuilder.h>

// Builds the painter tree beside a model tree: one painter for each model object that names a
// painter type in "painter", hung below the painter of its nearest ancestor that has one (or the
// root), and initialised from its object at once, so elements its init adds to the object are
// visited afterwards and get painters below it.
class sPainterBuilder : public sElementBuilder
{
public:
    // Neither the root nor the factory is owned.
    sPainterBuilder(sElement* root, sElementFactory* factory);

    // Takes part: anything but a diagram object without content.
    int test(sElement* model) override;
    sElement* create(sElement* model) override;
    // Initialises a painter from its model object.
    void post_build(sElement* model, sElement* made) override;
};
