/*
 * Both builders leave placement to the base and only choose the type handed to the factory: the
 * source's own, or the one an attribute names. Without a factory or source they return null, and
 * the base then inserts nothing.
 */
#include <model/core/sElementBuilder.h>

#include <model/core/Attributes.h>

#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

sElementBuilder::sElementBuilder(sElement* root, sElementFactory* factory)
    : sBuilder(root), factory(factory)
{
}

sElement* sElementBuilder::create(sElement* source)
{
    return factory && source ? factory->create_element(source->get_type()) : nullptr;
}

sNamedTypeBuilder::sNamedTypeBuilder(sElement* root, sElementFactory* factory, const sKey& type_key)
    : sElementBuilder(root, factory), type_key(type_key)
{
}

sElement* sNamedTypeBuilder::create(sElement* source)
{
    return factory && source ? factory->create_element(type_named(source->get_value(type_key)))
                             : nullptr;
}
