/*
 * Draws the work bar's cursors and its overlay icon with QPainter on transparent pixmaps. cursor()
 * looks an id up in a map and calls make_cursor only the first time; program_overlay_icon draws
 * anew on each call.
 */
#include <shell/workbar/WorkBarResources.h>

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <map>

namespace workbar_resources {

namespace {

QPixmap blank(int size)
{
    // A new QPixmap has undefined content, so it must be filled before anything is painted on it.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QCursor make_cursor(int id)
{
    QPixmap pixmap = blank(32);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // An arrow, the hot spot at its tip.
    const QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17), QPoint(9, 16),
                          QPoint(6, 10), QPoint(11, 10)});
    switch (id) {
    case folder_cursor:
        // A hand pointing up: the header is a button.
        painter.drawRect(6, 0, 4, 10);
        painter.drawRect(2, 9, 14, 9);
        // The hot spot is the middle of the fingertip's top edge: the finger spans x 6 to 10.
        return QCursor(pixmap, 8, 0);
    case drag_cursor:
        painter.drawPolygon(arrow);
        painter.drawRect(10, 18, 10, 7);
        return QCursor(pixmap, 0, 0);
    case no_drop_cursor:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(3, 3, 18, 18);
        painter.drawLine(6, 18, 18, 6);
        // The hot spot is the centre of the circle, which spans 3 to 21 both ways.
        return QCursor(pixmap, 12, 12);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

QCursor cursor(int id)
{
    // Never destroyed: cursors must not outlive the application object.
    static auto* made = new std::map<int, QCursor>;
    auto found = made->find(id);
    // An unknown id gets an entry too, holding the arrow.
    if (found == made->end())
        found = made->emplace(id, make_cursor(id)).first;
    return found->second;
}

QPixmap program_overlay_icon(int size)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    // A one-pixel outline makes drawRect cover one pixel more than the given width and height,
    // hence box - 1. At size 16, box is 9 and the frame covers x 0 to 8 and y 7 to 15, flush with
    // the corner.
    const int box = size / 2 + 1;
    const QRect frame(0, size - box, box - 1, box - 1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    // The arrow climbs from the box's lower left to its upper right.
    const int inset = std::max(2, box / 4);
    painter.drawLine(frame.left() + inset, frame.bottom() - inset, frame.right() - inset,
                     frame.top() + inset);
    painter.drawLine(frame.right() - inset, frame.top() + inset, frame.right() - inset,
                     frame.top() + inset + box / 3);
    painter.drawLine(frame.right() - inset, frame.top() + inset, frame.right() - inset - box / 3,
                     frame.top() + inset);
    return pixmap;
}

} // namespace workbar_resources
