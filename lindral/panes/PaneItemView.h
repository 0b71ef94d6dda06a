#pragma once

#include <QAbstractItemView>
#include <QSize>
#include <QTreeView>

// What the trees and lists of the panes share: rows of one height (a bold label keeps the
// height, and the view finds a row's place without measuring every row above it), no editing of
// labels (an edit would never be applied), items that are dragged out but take no drop, and
// icons of 16 x 16 pixels.
inline void set_up_pane_item_view(QTreeView& view)
{
    view.setUniformRowHeights(true);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setDragEnabled(true);
    view.setDragDropMode(QAbstractItemView::DragOnly);
    view.setIconSize(QSize(16, 16));
}
