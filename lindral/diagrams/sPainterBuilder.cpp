/*
 * Chooses, creates and initialises the painter for a model element.
 */
#include "sPainterBuilder.h"

#include "sPainter.h"

#include <model/bus/Vocabulary.h>
#include <model/process/lxObject.h>

#include <kesto/sElementFactory.h>

sPainterBuilder::sPainterBuilder(sElement* root, sElementFactory* factory)
    : sElementBuilder(root, factory)
{
}

int sPainterBuilder::test(sElement* model)
{
    auto* object = dynamic_cast<lxObject*>(model);
    return !object || object->has_content() ? 1 : 0;
}

sElement* sPainterBuilder::create(sElement* model)
{
    if (!model || !factory)
        return nullptr;
    const char* painter = model->get_value(keys::painter);
    // An element without a painter name yields null, which post_build tolerates, as it does a
    // created element that is not a painter.
    if (!painter || !*painter)
        return nullptr;
    return factory->create_element(sElement::name2type(painter));
}

void sPainterBuilder::post_build(sElement* model, sElement* made)
{
    if (auto* painter = dynamic_cast<sPainter*>(made))
        painter->init(model);
}
