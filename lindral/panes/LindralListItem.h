#pragma once

#include <model/bus/sPublisher.h>

#include <QTreeWidgetItem>

class sElement;

// A row of the list pane, showing one element. Rows publish events of their own; receivers tell
// them by their class (events from the list pane do not move the tree).
class LindralListItem : public QTreeWidgetItem, public sPublisher
{
public:
    // `element` is not owned; it lives in the element the pane shows.
    explicit LindralListItem(sElement* element);
    ~LindralListItem() override;

    sElement* get_element() const { return element; }

private:
    sElement* element; // not owned
};
