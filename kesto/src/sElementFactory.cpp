/*
 * Builds elements and attributes, and whole trees modelled on a default. The short
 * create_element() calls do_create_element() and sets the type; the longer one also makes def the
 * post-fallback and can mirror its children.
 */
#include <kesto/sElementFactory.h>

#include <kesto/sAttribute.h>
#include <kesto/sElement.h>

bool sElementFactory::is_attribute(const char* name)
{
    return name_is(name, "atr") || name_is(name, "alias");
}

sElement* sElementFactory::create_element(const sType& type)
{
    sElement* e = do_create_element(type);
    if (e)
        e->set_type(type);
    return e;
}

sElement* sElementFactory::create_element(const sType& type, sElement* def, int copy_structure)
{
    sElement* e = create_element(type);
    if (!e)
        return nullptr;
    e->set_post_fallback(def);
    if (copy_structure)
        do_copy_structure(e, def, 1);
    return e;
}

sAttribute* sElementFactory::create_attribute(const char* name)
{
    return name_is(name, "atr") ? new sAttribute() : nullptr;
}

sElement* sElementFactory::do_create_element(const sType& type)
{
    return new sElement(type);
}

void sElementFactory::do_copy_structure(sElement* dst, sElement* src, int deep)
{
    if (!dst || !src)
        return;
    for (int i = 0; i < src->get_n_members(); ++i) {
        sElement* child = src->get_member(i);
        // Calls back into create_element(), which returns here for the next level: each new
        // element gets its own counterpart in src as default, not the root.
        sElement* made = create_element(child->get_type(), child, deep);
        // An element dst refuses belongs to nobody.
        if (made && dst->insert(made) != 0)
            delete made;
    }
}
