#pragma once

#include <model/core/sBuilder.h>

class sElementFactory;

// A builder that makes, for each source, an element of the source's type through a factory.
class sElementBuilder : public sBuilder
{
public:
    // Neither root nor factory is owned; the factory must outlive the builder.
    sElementBuilder(sElement* root, sElementFactory* factory);

    sElement* create(sElement* source) override;

protected:
    sElementFactory* factory; // not owned
};
