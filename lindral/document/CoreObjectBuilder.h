#pragma once

#include <model/core/sElementBuilder.h>

class ObjectContainer;

// Rebuilds a document's core objects from its work tree: run over the tree's nodes, parents
// first, it makes the object each node's "object_type" names below the object root, binds node
// and object and copies into the object what the node keeps for it. Temporary nodes get no
// object: their objects are made by their parents.
class CoreObjectBuilder : public sNamedTypeBuilder
{
public:
    // Neither is owned; the factory must outlive the builder.
    CoreObjectBuilder(ObjectContainer* object_root, sElementFactory* factory);

    int test(sElement* node) override;
    void post_build(sElement* node, sElement* object) override;
};
