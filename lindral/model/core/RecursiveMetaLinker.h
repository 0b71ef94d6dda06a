#pragma once

#include <model/core/sMetaLinker.h>

// A meta linker for recursive structures (a folder inside a folder): an element that finds no
// definition of its own shares its parent's when both have exactly the same type. Every element
// tree made at run time is linked with one before it is used.
class RecursiveMetaLinker : public sMetaLinker
{
public:
    explicit RecursiveMetaLinker(sElement* meta_root);

    void process(sElement* element) override;

    // The definition that process gives an element of `type` whose parent, of `parent_type`,
    // falls back on `parent_definition` (for the children of the first visited element's
    // parent: the meta root): for a reader that links each element as it ends, before its
    // parent is linked, and so keeps the definitions of the open elements itself.
    static sElement* definition_of(const sType& type, const sType& parent_type,
                                   sElement* parent_definition);
};
