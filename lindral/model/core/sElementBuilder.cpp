#include <model/core/sElementBuilder.h>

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
