/*
 * Holds the visitors that the process view applies to its painter tree for hit testing, repainting
 * and collecting the selection. They look through a painter to its model element, where the
 * visible, selectable and selected states are stored. An element that is no painter, or a painter
 * without a model, is passed over.
 */
#include <diagrams/sHitTester.h>

#include <diagrams/ProcessView.h>
#include <diagrams/sPainter.h>

#include <model/bus/Vocabulary.h>
#include <model/process/sSelectionSetter.h>

#include <kesto/sElement.h>

namespace {

bool reads_non_zero(const sElement* model, const sKey& key)
{
    return model && long(model->get_value(key)) != 0;
}

} // namespace

sHitTester::sHitTester(sPtrArray<sElement>* result, int x, int y) : result(result), x(x), y(y) {}

int sHitTester::test(sElement* element)
{
    painter = dynamic_cast<sPainter*>(element);
    model = painter ? painter->get_model() : nullptr;
    return model && reads_non_zero(model, keys::is_visible) ? 1 : 0;
}

// Relies on test having just accepted the same element: painter and model are the ones it stored,
// and neither is checked for null here. The search in the result keeps a model shown by several
// painters from being listed twice.
void sHitTester::process(sElement*)
{
    if (!hits(*painter) || result->find(model) >= 0)
        return;
    result->append(model);
}

bool sHitTester::hits(const sPainter& hit) const
{
    return hit.hit_test(x, y);
}

sProcessViewInvalidator::sProcessViewInvalidator(const sPtrArray<sElement>* selection,
                                                 ProcessView* view)
    : selection(selection), view(view)
{
}

void sProcessViewInvalidator::process(sElement* element)
{
    const auto* painter = dynamic_cast<const sPainter*>(element);
    sElement* model = painter ? painter->get_model() : nullptr;
    if (!model || !reads_non_zero(model, keys::is_selectable))
        return;
    const bool selected = reads_non_zero(model, keys::is_selected);
    // The model still holds the old state while the selection list holds the new one, so this walk
    // has to run before the flags are rewritten. Afterwards the two would agree and nothing would
    // be repainted.
    if (selected == sSelectionSetter::is_selected(*selection, model))
        return;
    if (const QRegion* region = painter->get_region())
        view->InvalidateLogical(region->boundingRect().adjusted(-3, -3, 3, 3));
    else
        view->InvalidateLogical(QRect());
}

sSelectionGetter::sSelectionGetter(sPtrArray<sPainter>* result) : result(result) {}

void sSelectionGetter::process(sElement* element)
{
    auto* painter = dynamic_cast<sPainter*>(element);
    if (painter && reads_non_zero(painter->get_model(), keys::is_selected))
        result->append(painter);
}
