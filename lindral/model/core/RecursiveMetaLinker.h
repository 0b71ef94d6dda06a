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
};
