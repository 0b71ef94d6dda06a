/*
 * Writes the flag on each element it processes, selected or not, so a mark left by an earlier pass
 * is cleared to 0. A null selection marks everything 0.
 */
#include <model/process/sSelectionSetter.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <kesto/sElement.h>

sSelectionSetter::sSelectionSetter(const sPtrArray<sElement>* selection) : selection(selection) {}

void sSelectionSetter::process(sElement* element)
{
    const bool selected = selection && is_selected(*selection, element);
    set_attribute(element, keys::is_selected, sValue(selected ? 1L : 0L));
}

bool sSelectionSetter::is_selected(const sPtrArray<sElement>& selection, const sElement* element)
{
    if (!element)
        return false;
    for (int i = selection.get_count() - 1; i >= 0; --i)
        if (selection.get_at(i) == element)
            return true;
    // Equality is tried only when no pointer matched; null entries are skipped because this
    // comparison dereferences them.
    for (int i = selection.get_count() - 1; i >= 0; --i) {
        const sElement* entry = selection.get_at(i);
        if (entry && *entry == *element)
            return true;
    }
    return false;
}
