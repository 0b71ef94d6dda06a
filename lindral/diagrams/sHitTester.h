#pragma once

#include <kesto/sElementFunction.h>
#include <kesto/sPtrArray.h>

class ProcessView;
class sElement;
class sPainter;

// The process view's walks over its painter tree: what lies under a point, which painters must be
// repainted when the selection changes, and which painters are selected. Each is applied to the
// painters with the store's pre-order traversal; elements that are not painters are passed by.

// Appends, each once, the model elements of the painters hit at a point in logical units. A
// painter whose model is not visible is not drawn, so it cannot be hit either.
class sHitTester : public sElementFunction
{
public:
    sHitTester(sPtrArray<sElement>* result, int x, int y);

    int test(sElement* element) override;
    void process(sElement* element) override;
    virtual bool hits(const sPainter& painter) const;

protected:
    sPtrArray<sElement>* result; // not owned
    int x;
    int y;
    sPainter* painter = nullptr; // the painter being looked at
    sElement* model = nullptr;   // its model element
};

// Repaints every selectable painter whose selected state is about to change: the box of its
// region grown by 3 logical units, or the whole view when it has no region yet.
class sProcessViewInvalidator : public sElementFunction
{
public:
    sProcessViewInvalidator(const sPtrArray<sElement>* selection, ProcessView* view);

    void process(sElement* element) override;

private:
    const sPtrArray<sElement>* selection; // not owned
    ProcessView* view;                    // not owned
};

// Collects the painters whose model element is selected, in tree order.
class sSelectionGetter : public sElementFunction
{
public:
    explicit sSelectionGetter(sPtrArray<sPainter>* result);

    void process(sElement* element) override;

private:
    sPtrArray<sPainter>* result; // not owned
};
