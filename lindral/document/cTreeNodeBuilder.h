#pragma once

#include <model/core/sElementBuilder.h>

// Makes the tree node of a core object below a node of the work tree: the type its "node_type"
// names, bound to the object and linked to the metamodel. Temporary objects, objects that are
// not the server's, and objects that already have a node of their id and type below the node
// get none.
class cTreeNodeBuilder : public sNamedTypeBuilder
{
public:
    // None is owned; the factory must outlive the builder. `root_node` receives the nodes.
    cTreeNodeBuilder(sElement* root_node, sElementFactory* factory);

    int test(sElement* object) override;
    void post_build(sElement* object, sElement* node) override;
};
