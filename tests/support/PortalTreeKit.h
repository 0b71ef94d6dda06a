#pragma once

// The navigator control's tree as a test of the program meets it, without the control's own
// classes: items found by their text, their images looked for on screen, and clicks.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace portal_tree {

// The child of `folder` whose text is `text`, or null.
inline QTreeWidgetItem* child_named(QTreeWidgetItem* folder, const QString& text)
{
    for (int i = 0; folder && i < folder->childCount(); ++i)
        if (folder->child(i)->text(0) == text)
            return folder->child(i);
    return nullptr;
}

// True when the tree shows `colour` in the image part of the item's row on screen.
inline bool row_shows_colour(QTreeWidget& tree, QTreeWidgetItem* item, QRgb colour)
{
    const QImage shown = tree.viewport()->grab().toImage();
    const QRect row = tree.visualItemRect(item);
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x < row.left() + 40; ++x)
            if (shown.valid(x, y) && shown.pixel(x, y) == colour)
                return true;
    return false;
}

// A left click on the item's text, behind its image.
inline void click_text(QTreeWidget& tree, QTreeWidgetItem* item)
{
    const QRect row = tree.visualItemRect(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 24, row.center().y()));
}

} // namespace portal_tree
