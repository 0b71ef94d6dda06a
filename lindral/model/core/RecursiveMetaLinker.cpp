/*
 * Lets the base linker look for an element's own definition first and falls back on the parent's
 * only afterwards, so a parent has to be linked before its children.
 */
#include <model/core/RecursiveMetaLinker.h>

#include <kesto/sElement.h>

RecursiveMetaLinker::RecursiveMetaLinker(sElement* meta_root) : sMetaLinker(meta_root) {}

void RecursiveMetaLinker::process(sElement* element)
{
    sMetaLinker::process(element);
    sElement* parent = element->get_parent();
    if (!element->get_post_fallback() && parent && parent->get_type() == element->get_type())
        element->set_post_fallback(parent->get_post_fallback());
}

sElement* RecursiveMetaLinker::definition_of(const sType& type, const sType& parent_type,
                                             sElement* parent_definition)
{
    sElement* found = parent_definition ? parent_definition->get_member(type) : nullptr;
    // A folder inside a folder whose definition lists no folder member gets the outer folder's
    // definition; a session there gets null.
    return found || parent_type != type ? found : parent_definition;
}
