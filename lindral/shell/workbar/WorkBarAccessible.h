#pragma once

#include <platform/AccessibleParts.h>

#include <QAccessible>
#include <QAccessibleWidget>

#include <utility>

class CWorkBar;

// What a screen reader finds in the work bar, which paints its parts itself: the folder headers
// as page tabs and the shortcuts of the current folder as buttons, each with the label shown, in
// the order they stand from top to bottom (the headers down to the current one, its shortcuts,
// the headers below), then the child windows (the rename edit). A part stands for a folder or
// shortcut number and reads the bar anew at every question, so it is never stale; the parts live as
// long as the bar's interface.
class WorkBarAccessible : public QAccessibleWidget
{
public:
    explicit WorkBarAccessible(CWorkBar* bar);

    // Has Qt make this interface for every work bar; more calls change nothing.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The selected shortcut while the bar has the keyboard focus.
    QAccessibleInterface* focusChild() const override;

    CWorkBar* bar() const;

private:
    int part_count() const;

    // By (0 folder or 1 shortcut, its index).
    mutable AccessibleParts<std::pair<int, int>> parts;
};
