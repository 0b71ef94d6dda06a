/*
 * Finds each definition through the parent's, remembering the first element's parent to tell the
 * top level from deeper ones.
 */
#include <model/core/sMetaLinker.h>

#include <kesto/sElement.h>

sMetaLinker::sMetaLinker(sElement* meta_root) : meta_root(meta_root) {}

void sMetaLinker::process(sElement* element)
{
    sElement* parent = element->get_parent();
    if (!started) {
        started = true;
        start_parent = parent;
        if (!meta_root && parent)
            meta_root = parent->get_post_fallback();
    }
    // When the first element has no parent, later parentless elements are looked up in meta_root
    // too.
    sElement* container =
        parent == start_parent ? meta_root : (parent ? parent->get_post_fallback() : nullptr);
    element->set_post_fallback(container ? container->get_member(element->get_type()) : nullptr);
}
