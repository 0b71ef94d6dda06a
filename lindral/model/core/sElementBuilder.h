#pragma once

#include <model/core/sBuilder.h>

#include <kesto/sKey.h>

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

// A builder that makes, for each source, an element of the type its attribute `type_key` names
// ("object_type", "node_type"), through a factory.
class sNamedTypeBuilder : public sElementBuilder
{
public:
    // Neither root nor factory is owned; the factory must outlive the builder.
    sNamedTypeBuilder(sElement* root, sElementFactory* factory, const sKey& type_key);

    sElement* create(sElement* source) override;

protected:
    sKey type_key;
};
