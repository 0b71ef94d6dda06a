#pragma once

#include <platform/AccessibleParts.h>

#include <QAccessible>
#include <QAccessibleWidget>

class ProcessView;
class sSymbolPainter;

// What a screen reader finds in the process view, which paints its diagram itself: one part per
// symbol shown (activity, state, control, note), in the diagram's order, named by the labels
// drawn on it, at its place on the screen and selected as the diagram's selection is. A part
// stands for a symbol number and looks the symbol up anew at every question, as the painters are
// built again with every diagram; the parts live as long as the view's interface.
class ProcessViewAccessible : public QAccessibleWidget
{
public:
    explicit ProcessViewAccessible(ProcessView* view);

    // Has Qt make this interface for every process view; more calls change nothing.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The first selected symbol while the view has the keyboard focus.
    QAccessibleInterface* focusChild() const override;

    ProcessView* view() const;

private:
    // By symbol number.
    mutable AccessibleParts<int> parts;
};
