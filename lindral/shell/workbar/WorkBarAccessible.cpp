/*
 * Maps a running position onto the painted parts of a CWorkBar and back, and answers Qt's
 * accessibility questions from that mapping. part_at and position_of are inverses built on the
 * current folder's index and its shortcut count. child() and indexOfChild() go through them, while
 * childAt() and focusChild() turn a bar index into a position and then call child(). Positions
 * from part_count() upward belong to QAccessibleWidget's own children. A change to the order of
 * the parts must be made in both mappings.
 */
#include <shell/workbar/WorkBarAccessible.h>

#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CBarItem.h>
#include <shell/workbar/CWorkBar.h>

#include <QPointer>
#include <QWindow>

namespace {

enum Kind { folder_part = 0, shortcut_part = 1 };

// Without a current folder there are no shortcuts, and the mappings below see headers alone.
int shortcut_count(const CWorkBar& bar)
{
    const CBarFolder* folder = bar.GetCurrentFolder();
    return folder ? folder->GetItemCount() : 0;
}

// The part at a position from the top: (kind, index), or (-1, -1).
std::pair<int, int> part_at(const CWorkBar& bar, int position)
{
    const int current = bar.GetCurrentFolderIndex();
    const int shortcuts = shortcut_count(bar);
    if (position < 0 || position >= bar.GetFolderCount() + shortcuts)
        return {-1, -1};
    // With 4 folders, folder 1 current and 3 shortcuts, positions 0 and 1 are headers, 2 to 4 are
    // shortcuts 0 to 2, and 5 and 6 are folders 2 and 3 (5 - 3 = 2).
    if (position <= current)
        return {folder_part, position};
    if (position <= current + shortcuts)
        return {shortcut_part, position - current - 1};
    return {folder_part, position - shortcuts};
}

// Gives -1 for an index the bar does not have now; isValid() relies on this, and child() turns it
// into null.
int position_of(const CWorkBar& bar, int kind, int index)
{
    const int current = bar.GetCurrentFolderIndex();
    const int shortcuts = shortcut_count(bar);
    if (kind == shortcut_part)
        return index >= 0 && index < shortcuts ? current + 1 + index : -1;
    if (index < 0 || index >= bar.GetFolderCount())
        return -1;
    return index <= current ? index : index + shortcuts;
}

// A folder header or a shortcut of the bar; owned by Qt's cache.
class WorkBarPart : public QAccessibleInterface
{
public:
    WorkBarPart(CWorkBar* bar, int kind, int index) : bar(bar), kind(kind), index(index) {}

    // The QPointer goes null with the bar. A shortcut part also turns invalid while the current
    // folder has too few shortcuts, and valid again once one has enough.
    bool isValid() const override { return bar && position_of(*bar, kind, index) >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar ? bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return bar ? QAccessible::queryAccessibleInterface(bar.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        if (kind == folder_part)
            return QString::fromStdString(bar->GetFolder(index)->GetLabel());
        return QString::fromStdString(bar->GetCurrentFolder()->GetItem(index)->GetLabel());
    }

    QAccessible::Role role() const override
    {
        return kind == folder_part ? QAccessible::PageTab : QAccessible::Button;
    }

    // On the screen; a shortcut only as far as the item area shows it.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Clipping leaves an empty rectangle for a shortcut scrolled out of the item area, which
        // state() reports as offscreen.
        const QRect r = kind == folder_part ? bar->GetFolderRect(index)
                                            : bar->GetItemRect(index) & bar->GetItemArea();
        return r.isEmpty() ? QRect() : QRect(bar->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        if (!bar->isVisible()) {
            s.invisible = true;
        } else if (rect().isEmpty()) {
            // Scrolled out of the item area.
            s.invisible = true;
            s.offscreen = true;
        }
        if (kind == folder_part) {
            s.selected = index == bar->GetCurrentFolderIndex();
        } else {
            s.focusable = true;
            // Shortcuts are painted, not widgets, so the selected one counts as focused while the
            // bar itself has the focus.
            s.selected = index == bar->GetSelectedItem();
            s.focused = s.selected && bar->hasFocus();
        }
        return s;
    }

    const QPointer<CWorkBar> bar;
    const int kind;
    const int index;
};

QAccessibleInterface* make_interface(const QString& class_name, QObject* object)
{
    // Null tells Qt that this factory does not serve the class, so that it goes on looking
    // elsewhere.
    if (class_name != QLatin1String("CWorkBar"))
        return nullptr;
    auto* bar = qobject_cast<CWorkBar*>(object);
    return bar ? new WorkBarAccessible(bar) : nullptr;
}

} // namespace

WorkBarAccessible::WorkBarAccessible(CWorkBar* bar) : QAccessibleWidget(bar) {}

void WorkBarAccessible::install()
{
    QAccessible::installFactory(make_interface);
}

CWorkBar* WorkBarAccessible::bar() const
{
    return static_cast<CWorkBar*>(widget());
}

int WorkBarAccessible::part_count() const
{
    return bar()->GetFolderCount() + shortcut_count(*bar());
}

int WorkBarAccessible::childCount() const
{
    return part_count() + QAccessibleWidget::childCount();
}

QAccessibleInterface* WorkBarAccessible::child(int index) const
{
    if (index >= part_count())
        return QAccessibleWidget::child(index - part_count());
    const std::pair<int, int> key = part_at(*bar(), index);
    if (key.first < 0)
        return nullptr;
    // The key is kind and index, not position, so a header keeps its key when another folder opens
    // and its position shifts.
    return parts.get(key, [&] { return new WorkBarPart(bar(), key.first, key.second); });
}

int WorkBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Anything but a painted part is looked up among the child widgets, which follow the parts:
    // with 7 parts, widget 0 is child 7.
    const auto* part = dynamic_cast<const WorkBarPart*>(child);
    if (!part) {
        const int widget_index = QAccessibleWidget::indexOfChild(child);
        return widget_index < 0 ? -1 : part_count() + widget_index;
    }
    if (part->bar != bar())
        return -1;
    return position_of(*bar(), part->kind, part->index);
}

QAccessibleInterface* WorkBarAccessible::childAt(int x, int y) const
{
    int index = -1;
    const QPoint point = bar()->mapFromGlobal(QPoint(x, y));
    // Qt asks in screen coordinates, hence the mapping above; the index that comes back counts
    // folders or shortcuts, not positions.
    switch (bar()->HitTest(point, index)) {
    case CWorkBar::Hit::folder:
        return child(position_of(*bar(), folder_part, index));
    case CWorkBar::Hit::item:
        return child(position_of(*bar(), shortcut_part, index));
    default:
        return nullptr;
    }
}

QAccessibleInterface* WorkBarAccessible::focusChild() const
{
    if (!bar()->hasFocus())
        return nullptr;
    // A selection that is no shortcut of the current folder gives position -1, and so null.
    return child(position_of(*bar(), shortcut_part, bar()->GetSelectedItem()));
}
