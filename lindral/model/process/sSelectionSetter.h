#pragma once

#include <kesto/sElementFunction.h>
#include <kesto/sPtrArray.h>

// Marks every visited element: "is_selected" is 1 for the elements of the selection, 0 for the
// others. Refers to the selection (not owned); the caller keeps it alive during the pass.
class sSelectionSetter : public sElementFunction
{
public:
    explicit sSelectionSetter(const sPtrArray<sElement>* selection);

    void process(sElement* element) override;

    // Whether the element is in the selection: the same pointer first, else an equal element,
    // each searched from the newest entry backwards.
    static bool is_selected(const sPtrArray<sElement>& selection, const sElement* element);

private:
    const sPtrArray<sElement>* selection; // not owned
};
