/*
 * Shows a stack of folder headers with the current folder's shortcuts between them, and turns
 * clicks, drags, menu commands and renames into notifications for an owner. Rectangles are
 * computed afresh from `current`, `first_visible` and the labels, and painting and hit testing
 * share them. The scroll buttons differ: painting stores their rectangles and visibility, and
 * HitTest reads them. A left press starts a gesture that grabs the mouse; moves and timers drive
 * it until end_gesture clears it. A rename or a drag takes effect only if the owner answers with
 * something other than 0.
 */
#include <shell/workbar/CWorkBar.h>

#include <model/core/Attributes.h>
#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CBarItem.h>
#include <shell/workbar/CGfxGroupEdit.h>
#include <shell/workbar/WorkBarAccessible.h>
#include <shell/workbar/WorkBarResources.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <shell/CLindralMenu.h>
#include <shell/CommandIds.h>
#include <shell/PaneHost.h>
#include <shell/lxImageList.h>

#include <platform/PopupMenu.h>
#include <platform/Prompt.h>
#include <platform/SystemImageList.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstdio>

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// A frame one pixel wide: top and left in one colour, bottom and right in the other.
void frame(QPainter& painter, const QRect& r, const QColor& top_left, const QColor& bottom_right)
{
    // The second colour is drawn last and so takes the corners that both share, top right and
    // bottom left.
    painter.setPen(top_left);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottom_right);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// The height of rectangles in which wrapped text is measured or drawn, so that only the width
// limits it.
constexpr int tall = 1 << 20;

} // namespace

CWorkBar::CWorkBar(QWidget* parent) : QWidget(parent), sElement(types::workbar)
{
    // What a screen reader finds inside, and what it says for it. Naming makes the interface: the
    // factory must be there before.
    WorkBarAccessible::install();
    setAccessibleName(QStringLiteral("Work bar"));
    const QPalette colours = palette();
    item_area_colour = colours.color(QPalette::Dark);
    background_colour = colours.color(QPalette::Mid);
    text_colour = colours.color(QPalette::Base);
    face_colour = colours.color(QPalette::Button);
    light_colour = colours.color(QPalette::Midlight);
    highlight_colour = colours.color(QPalette::Light);
    shadow_colour = colours.color(QPalette::Dark);
    dark_shadow_colour = colours.color(QPalette::Shadow);

    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Tells Qt not to erase the background, which obliges paintEvent to cover the whole widget; it
    // does so by copying an image of full size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hover.setInterval(100);
    scroller.setInterval(300);
    slider.setInterval(slide_delay_ms);
    connect(&hover, &QTimer::timeout, this, [this] { OnTimer(Timer::hover); });
    connect(&scroller, &QTimer::timeout, this, [this] { OnTimer(Timer::scroll); });
    connect(&slider, &QTimer::timeout, this, [this] { OnTimer(Timer::slide); });
    // Mirrors the icon size as an attribute of the element. Create and SetSmallIcons write it
    // again whenever they set the size.
    set_attribute(this, keys::small_icon, sValue(0));
}

CWorkBar::~CWorkBar()
{
    // A rename in progress goes unreported: its focus would leave only once the bar is half gone.
    qDeleteAll(findChildren<CGfxGroupEdit*>(Qt::FindDirectChildrenOnly));
    // Done while the bar is still whole, since RemoveFolder uses both of its bases: the widget to
    // repaint and the element to take the member out.
    RemoveAllFolders();
}

bool CWorkBar::Create(const QRect& rectangle, QWidget* parent, int control_id, Flags new_flags)
{
    // The attribute is derived from the flags, so they have to be stored first.
    flags = new_flags;
    set_attribute(this, keys::small_icon, sValue(IsSmallIcons() ? 1 : 0));
    // Qt hides a widget when its parent changes, so the call to show has to come after this.
    if (parent != parentWidget())
        setParent(parent);
    setObjectName(QString::number(control_id));
    setGeometry(rectangle);
    show();
    return true;
}

// ---- Notifications ----

int CWorkBar::notify(int code, WorkBarNotifyRecord& record)
{
    // Without an owner the answer is 0, which callers take as a refusal: renames and drags then
    // change nothing.
    return owner ? owner->OnWorkBarNotify(code, &record) : 0;
}

int CWorkBar::notify_index(int code, int index)
{
    WorkBarNotifyRecord record;
    record.index = index;
    return notify(code, record);
}

// The bar is the owner of its own rename edits. An edit passes its kind as the code; the bar hands
// the record on to its real owner and changes the label only after an answer other than 0. A
// shortcut's index is looked up in the folder that is current at that moment.
int CWorkBar::OnWorkBarNotify(int code, WorkBarNotifyRecord* record)
{
    if (!record || (code != ItemRenamed && code != FolderRenamed))
        return 0;
    const int answer = notify(code, *record);
    if (answer == 0)
        return 0;
    if (code == FolderRenamed) {
        SetFolderLabel(record->index, record->text);
        QWidget::update(GetFolderRect(record->index));
    } else {
        SetItemLabel(record->index, record->text);
        QWidget::update(GetItemArea());
    }
    return answer;
}

// ---- Folders and shortcuts ----

int CWorkBar::AddFolder(const std::string& label)
{
    // The resource text is a format that takes the limit as a number. The caller gets -1 after the
    // message and has no folder to work with.
    if (GetFolderCount() >= max_folders) {
        char text[cResString::buffer_size];
        std::snprintf(text, sizeof text, cResString(string_ids::GroupLimitReached).get_text(),
                      max_folders);
        static_cast<void>(Prompt::Message("", text, Prompt::Icon::warning).DoModal(this));
        return -1;
    }
    auto* folder = new CBarFolder(label);
    // The element owns the folder as a member, while `folders` gives the order on the bar. Neither
    // `current` nor the picture is touched here; selecting and repainting are up to the caller.
    static_cast<void>(insert(folder));
    folders.push_back(folder);
    return GetFolderCount() - 1;
}

void CWorkBar::RemoveFolder(int index)
{
    CBarFolder* folder = GetFolder(index);
    if (!folder)
        return;
    // Comes first, while gesture_index still fits the folder list and end_gesture can work out the
    // rectangle to repaint.
    if (gesture != Gesture::none)
        end_gesture();
    // The folder leaves both the order list and the element before it is deleted, so neither is
    // left with a dangling pointer.
    folders.erase(folders.begin() + index);
    static_cast<void>(remove(folder));
    delete folder;
    // With folder 3 current, removing folder 2 makes 1 current and removing folder 0 gives -1,
    // which the next step turns into 0 as long as a folder is left. Removing a folder after the
    // current one changes nothing here.
    if (current >= index)
        current = index - 1;
    if (current < 0 && !folders.empty())
        current = 0;
    first_visible = 0;
    selected = -1;
    hot_folder = hot_item = -1;
    QWidget::update();
}

void CWorkBar::RemoveAllFolders()
{
    while (!folders.empty())
        RemoveFolder(0);
}

CBarFolder* CWorkBar::GetFolder(int index) const
{
    // An index out of range, -1 included, gives null, and the callers rely on that instead of
    // checking the range themselves.
    return index >= 0 && index < GetFolderCount() ? folders[std::size_t(index)] : nullptr;
}

void CWorkBar::SetFolderLabel(int index, const std::string& text)
{
    if (CBarFolder* folder = GetFolder(index))
        folder->SetLabel(text);
}

void CWorkBar::SetItemLabel(int index, const std::string& text)
{
    CBarFolder* folder = GetCurrentFolder();
    CBarItem* item = folder ? folder->GetItem(index) : nullptr;
    if (!item)
        return;
    item->SetLabel(text);
    // The item's SetLabel covers the label shown and the target's; the attribute on the shortcut
    // element itself has to be set separately.
    set_attribute(item, keys::label, sValue(text.c_str()));
}

int CWorkBar::AddItem(int folder_index, sElement* target)
{
    CBarFolder* folder = GetFolder(folder_index);
    if (!folder) {
        // The target belongs to the bar from the call on, even when the folder does not exist, so
        // the caller must not use or delete it after -1.
        delete target;
        return -1;
    }
    return folder->AddItem(target);
}

int CWorkBar::AddItemWithDefaultIcon(int folder_index, sElement* target)
{
    CBarFolder* folder = GetFolder(folder_index);
    if (!folder) {
        delete target;
        return -1;
    }
    const int index = folder->AddItemWithDefaultIcon(target);
    // Unlike AddItem, which leaves the picture as it is so that a caller can add several shortcuts
    // and repaint once.
    QWidget::update();
    return index;
}

int CWorkBar::AddItemAndRepaint(int folder_index, sElement* target)
{
    const int index = AddItem(folder_index, target);
    QWidget::update();
    return index;
}

void CWorkBar::remove_item(int index)
{
    CBarFolder* folder = GetCurrentFolder();
    if (!folder || !folder->GetItem(index))
        return;
    // The shortcuts behind the removed one move down by one index, so remembered indexes would
    // point at the wrong shortcut.
    selected = -1;
    hot_item = -1;
    folder->RemoveItem(index);
    // Keeps the scroll position on a shortcut that exists: with 5 shortcuts scrolled to 4,
    // removing one leaves 4 and the position becomes 3. An emptied folder gives 0.
    first_visible = std::min(first_visible, std::max(0, folder->GetItemCount() - 1));
    QWidget::update();
}

void CWorkBar::SetSmallIcons(bool small)
{
    // The attribute and the scroll position are set even if the size stays the same; only the
    // repaint is saved then, which is why OnCommand repaints by itself.
    set_attribute(this, keys::small_icon, sValue(small ? 1 : 0));
    first_visible = 0;
    if (small == IsSmallIcons())
        return;
    flags.setFlag(Flag::small_icons, small);
    QWidget::update(GetItemArea());
}

// ---- Geometry ----

QRect CWorkBar::GetFolderRect(int index) const
{
    // Headers up to the current one stack down from the top, the rest stack up from the bottom.
    // With headers 20 high, a bar 300 high, 4 folders and folder 1 current, the tops are -1, 19,
    // 260 and 280. The -1 puts the first header's upper line, which draw_folder draws at the top
    // of the rectangle, just outside the bar.
    const int n = GetFolderCount();
    const int top =
        index <= current ? header_height * index - 1 : height() - header_height * (n - index);
    return QRect(0, top, width(), header_height);
}

QRect CWorkBar::GetItemArea() const
{
    const int n = GetFolderCount();
    if (n == 0)
        return rect();
    // The gap between the two stacks. In a bar 300 high with headers of 20, 4 folders and folder 1
    // current, top is 39 and bottom 260, so the height is 221. When the headers need more than the
    // bar has, the height is 0 and not negative.
    const int top = header_height * (current + 1) - 1;
    const int bottom = height() - header_height * (n - current - 1);
    return QRect(0, top, width(), std::max(0, bottom - top));
}

QSize CWorkBar::label_size(int index) const
{
    const CBarFolder* folder = GetCurrentFolder();
    const CBarItem* item = folder ? folder->GetItem(index) : nullptr;
    if (!item)
        return {};
    // Small icons keep the label on one line; large icons wrap it at the width of the item area,
    // so resizing the bar can change the height of a shortcut.
    const QFontMetrics metrics(font());
    const QString label = qt(item->GetLabel());
    if (IsSmallIcons())
        return metrics.size(Qt::TextSingleLine, label);
    return metrics
        .boundingRect(QRect(0, 0, GetItemArea().width(), tall), Qt::AlignHCenter | Qt::TextWordWrap,
                      label)
        .size();
}

std::vector<QRect> CWorkBar::item_rects() const
{
    std::vector<QRect> rects;
    const CBarFolder* folder = GetCurrentFolder();
    if (!folder)
        return rects;
    const QRect area = GetItemArea();
    const bool small = IsSmallIcons();
    const int spacing = small ? small_spacing : large_spacing;
    // The shortcuts are laid out from the top as if nothing were scrolled, while `shift` sums up
    // what lies before first_visible. With heights of 60, a spacing of 10 and first_visible 2,
    // shift is 140, exactly where shortcut 2 starts, so it ends up at the top margin.
    int y = area.top();
    int shift = 0;
    for (int i = 0; i < folder->GetItemCount(); ++i) {
        const QSize label = label_size(i);
        const QSize size =
            small ? QSize(16 + small_icon_gap + label.width(), std::max(16, label.height()))
                  : QSize(area.width(), 32 + large_icon_gap + label.height() + 8);
        if (i < first_visible)
            shift += size.height() + spacing;
        rects.emplace_back(QPoint(area.left(), y), size);
        y += size.height() + spacing;
    }
    // The rectangles of shortcuts scrolled past are kept too and lie above the area, so an index
    // into the result is still the shortcut's index.
    for (QRect& r : rects)
        r.translate(item_margin_left, item_margin_top - shift);
    return rects;
}

QRect CWorkBar::GetItemRect(int index) const
{
    const std::vector<QRect> rects = item_rects();
    return index >= 0 && index < int(rects.size()) ? rects[std::size_t(index)] : QRect();
}

QRect CWorkBar::GetIconRect(int index) const
{
    const QRect r = GetItemRect(index);
    if (r.isNull())
        return {};
    // A small icon sits 2 pixels from the left, centred in the row's height; a large one sits at
    // the top, centred in the width.
    if (IsSmallIcons())
        return QRect(r.left() + 2, r.top() + (r.height() - 16) / 2, 16, 16);
    return QRect(r.left() + (r.width() - 32) / 2, r.top(), 32, 32);
}

QRect CWorkBar::GetLabelRect(int index) const
{
    const QRect r = GetItemRect(index);
    if (r.isNull())
        return {};
    // Uses the same gaps as item_rects and draw_item; a change to one has to be made in all three,
    // or clicks and the rename edit miss the text drawn.
    const QSize label = label_size(index);
    if (IsSmallIcons())
        return QRect(r.left() + 16 + small_icon_gap, r.top() + (r.height() - label.height()) / 2,
                     label.width(), label.height());
    return QRect(r.left() + (r.width() - label.width()) / 2, r.top() + 32 + large_icon_gap,
                 label.width(), label.height());
}

QRect CWorkBar::GetUpButtonRect() const
{
    const QRect area = GetItemArea();
    const int size = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // QRect's right() is the last pixel inside, hence the + 1. In an area 100 wide from 0 with a
    // button of 16, the left edge is 79 and the button covers 79 to 94, leaving 5 pixels free.
    return QRect(area.right() + 1 - 5 - size, area.top() + 5, size, size);
}

QRect CWorkBar::GetDownButtonRect() const
{
    const QRect area = GetItemArea();
    const int size = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QRect(area.right() + 1 - 5 - size, area.bottom() + 1 - 5 - size, size, size);
}

int CWorkBar::GetDropMarkKind(int k) const
{
    const CBarFolder* folder = GetCurrentFolder();
    const int count = folder ? folder->GetItemCount() : 0;
    // `k` is the gap that a dragged shortcut would go to. With 3 shortcuts, 0 is before the first
    // (kind 0), 1 and 2 lie between two (kind 1) and 3 is after the last (kind 2). The count is
    // tested first, so an empty folder gives 2.
    return k >= count ? 2 : k == 0 ? 0 : 1;
}

QRect CWorkBar::GetDropMarkRect(int k) const
{
    const CBarFolder* folder = GetCurrentFolder();
    const int count = folder ? folder->GetItemCount() : 0;
    if (count == 0 || k < 0 || k > count)
        return {};
    const QRect area = GetItemArea().adjusted(2, 0, -2, 0);
    // The gap after the last shortcut has no shortcut of its own, so it is placed from the bottom
    // of the one before. A first shortcut with its top at 50 gives y 46 and a mark from 48 to 52;
    // a last one with top 50 and height 60 gives y 116.
    const QRect reference = GetItemRect(k < count ? k : k - 1);
    const int y = k < count ? reference.top() - 4 : reference.top() + reference.height() + 6;
    switch (GetDropMarkKind(k)) {
    case 0:
        return QRect(area.left(), y + 2, area.width(), 5);
    case 1: {
        QRect mark(area.left(), y - 9, area.width(), 10);
        return IsSmallIcons() ? mark.translated(0, 8) : mark;
    }
    default:
        return QRect(area.left(), y, area.width(), 5);
    }
}

CWorkBar::Hit CWorkBar::HitTest(const QPoint& point, int& index) const
{
    // `index` is the current folder unless a header or a shortcut is hit. The context menu depends
    // on this: a click on empty space makes its folder commands act on the current folder.
    index = current;
    // The buttons are drawn over the shortcuts, so they are tested first. Their state comes from
    // the last painting.
    if (up_visible && up_rect.contains(point))
        return Hit::up;
    if (down_visible && down_rect.contains(point))
        return Hit::down;
    for (int i = 0; i < GetFolderCount(); ++i) {
        if (GetFolderRect(i).contains(point)) {
            index = i;
            return Hit::folder;
        }
    }
    // Shortcuts may reach beyond the area, behind the headers below; a point outside the area must
    // not hit them.
    const QRect area = GetItemArea();
    if (!area.contains(point))
        return Hit::nothing;
    const std::vector<QRect> rects = item_rects();
    for (int i = first_visible; i < int(rects.size()); ++i) {
        const QRect& r = rects[std::size_t(i)];
        // The rectangles go downwards, so from the first one below the area on none can be hit.
        if (r.top() > area.bottom())
            break;
        // With large icons the rectangle spans the full width, so only the icon and the label
        // count; the space beside them is empty ground.
        const bool hit = IsSmallIcons()
                             ? r.contains(point)
                             : GetIconRect(i).contains(point) || GetLabelRect(i).contains(point);
        if (hit) {
            index = i;
            return Hit::item;
        }
    }
    return Hit::nothing;
}

// ---- Painting ----

void CWorkBar::update_scroll_buttons()
{
    const CBarFolder* folder = GetCurrentFolder();
    const int count = folder ? folder->GetItemCount() : 0;
    const QRect area = GetItemArea();
    const std::vector<QRect> rects = item_rects();
    // The last shortcut that fits completely. With 5 shortcuts, first_visible 1 and room for 1 to
    // 3, it is 3 and not 4, so the down button shows. It stays -1 if not even the first one shown
    // fits, and the button shows as well.
    int last_full = -1;
    for (int i = first_visible; i < count; ++i)
        if (rects[std::size_t(i)].bottom() <= area.bottom())
            last_full = i;
    up_visible = count > 0 && first_visible > 0;
    down_visible = count > 0 && last_full != count - 1;
    up_rect = GetUpButtonRect();
    down_rect = GetDownButtonRect();
}

bool CWorkBar::focus_in_child() const
{
    // True while a rename edit, a child of the bar, has the focus; hover looks and the context
    // menu are held back meanwhile.
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != this && isAncestorOf(focus);
}

void CWorkBar::draw_folder(QPainter& painter, int index, bool pressed) const
{
    const QRect r = GetFolderRect(index);
    painter.setPen(background_colour);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    QRect body = r.adjusted(0, 1, 0, 0);
    painter.fillRect(body, face_colour);
    if (pressed) {
        frame(painter, body, dark_shadow_colour, highlight_colour);
        frame(painter, body.adjusted(1, 1, -1, -1), background_colour, face_colour);
    } else {
        frame(painter, body, highlight_colour, background_colour);
    }
    painter.setPen(Qt::black);
    painter.drawText(body, Qt::AlignCenter | Qt::TextSingleLine,
                     qt(folders[std::size_t(index)]->GetLabel()));
}

// Adds only the darker lower and right edges on top of a header already drawn, so it has to run
// after draw_folder.
void CWorkBar::draw_hot_folder(QPainter& painter, int index) const
{
    const QRect body = GetFolderRect(index).adjusted(0, 1, 0, 0);
    painter.setPen(dark_shadow_colour);
    painter.drawLine(body.bottomLeft(), body.bottomRight());
    painter.drawLine(body.topRight(), body.bottomRight());
    const QRect inner = body.adjusted(1, 1, -1, -1);
    painter.setPen(background_colour);
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
}

// Needs a current folder and a valid index, neither of which is checked here; draw guarantees both
// by looping over the folder's own rectangles.
void CWorkBar::draw_item(QPainter& painter, int index, const QRect& r) const
{
    CBarFolder* folder = GetCurrentFolder();
    const CBarItem* item = folder->GetItem(index);
    const bool small = IsSmallIcons();
    const QRect icon = GetIconRect(index);
    int system_index = -1;
    // Without an icon from the shell the image comes from the folder's list, by the index kept in
    // the shortcut for that size.
    if (const SystemImageList* system = item->GetSystemImage(small, system_index)) {
        system->Draw(&painter, system_index, icon);
        const int size = small ? 16 : system->GetIconSize();
        painter.drawPixmap(icon.topLeft(), workbar_resources::program_overlay_icon(size));
    } else {
        const int image = small ? item->GetSmallImageIndex() : item->GetLargeImageIndex();
        folder->GetImageList(small)->Draw(&painter, image, icon.topLeft());
    }
    painter.setPen(text_colour);
    const QString label = qt(item->GetLabel());
    if (small)
        painter.drawText(QRect(r.left() + 16 + small_icon_gap, r.top(), r.width(), r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    else
        painter.drawText(QRect(r.left(), r.top() + 32 + large_icon_gap, r.width(), tall),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
}

void CWorkBar::draw_button(QPainter& painter, const QRect& r, bool up, bool pressed) const
{
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = r;
    button.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    // A pressed button moves its arrow one pixel right and down.
    arrow.rect = r.adjusted(3, 3, -3, -3).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    arrow.state = QStyle::State_Enabled;
    arrow.palette.setColor(QPalette::ButtonText, Qt::black);
    arrow.palette.setColor(QPalette::WindowText, Qt::black);
    style()->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                           &painter, this);
}

void CWorkBar::draw_drop_mark(QPainter& painter) const
{
    const QRect mark = GetDropMarkRect(drop_mark);
    if (mark.isNull())
        return;
    const int kind = GetDropMarkKind(drop_mark);
    painter.setPen(QPen(Qt::black, 1));
    const int y = mark.top();
    const int left = mark.left();
    const int right = mark.right();
    painter.drawLine(left, y, right, y);
    // The rows of a small triangle that shrinks away from the line: 7, 5, 3 and 1 pixels at both
    // ends. Before the first shortcut the triangles point down only, after the last up only, and
    // in between both ways.
    const int lengths[] = {7, 5, 3, 1};
    if (kind != 2) {
        for (int row = 0; row < 4; ++row)
            painter.drawLine(left, y + 1 + row, left + lengths[row] - 1, y + 1 + row);
        for (int row = 0; row < 3; ++row)
            painter.drawLine(right - lengths[row] + 1, y + 1 + row, right, y + 1 + row);
    }
    if (kind != 0) {
        for (int row = 0; row < 4; ++row) {
            painter.drawLine(left, y - 1 - row, left + lengths[row] - 1, y - 1 - row);
            painter.drawLine(right - lengths[row] + 1, y - 1 - row, right, y - 1 - row);
        }
    }
}

void CWorkBar::draw(QPainter& painter)
{
    const QRect area = GetItemArea();
    painter.fillRect(rect(), item_area_colour);
    for (int i = 0; i < GetFolderCount(); ++i)
        draw_folder(painter, i, gesture == Gesture::folder && gesture_over && gesture_index == i);

    // Refreshes the button rectangles and flags used just below and by later hit tests; because of
    // it draw cannot be const.
    update_scroll_buttons();
    const CBarFolder* folder = GetCurrentFolder();
    if (folder) {
        painter.save();
        // Shortcuts too tall for the area are cut off here instead of running over the headers
        // below.
        painter.setClipRect(area);
        const std::vector<QRect> rects = item_rects();
        for (int i = first_visible; i < int(rects.size()); ++i) {
            if (rects[std::size_t(i)].top() > area.bottom())
                break;
            draw_item(painter, i, rects[std::size_t(i)]);
        }
        if (up_visible)
            draw_button(painter, up_rect, true, up_pressed);
        if (down_visible)
            draw_button(painter, down_rect, false, down_pressed);

        // The raised hover frame is left out while a rename has the focus; the sunken frame of a
        // pressed shortcut is drawn regardless.
        const bool looks = !focus_in_child();
        if (hot_item >= 0 && hot_item < folder->GetItemCount() && (looks || hot_pressed)) {
            const QRect icon = GetIconRect(hot_item).adjusted(-1, -1, 1, 1);
            if (hot_pressed)
                frame(painter, icon, dark_shadow_colour, face_colour);
            else
                frame(painter, icon, face_colour, dark_shadow_colour);
        }
        if (dragging && drop_mark >= 0)
            draw_drop_mark(painter);
        painter.restore();
    }
    // Drawn after the clip is restored, since headers lie outside the item area. A running gesture
    // has its own pressed look and gets no hover edge.
    if (hot_folder >= 0 && hot_folder < GetFolderCount() && !focus_in_child() &&
        gesture == Gesture::none)
        draw_hot_folder(painter, hot_folder);
}

QPixmap CWorkBar::render()
{
    // A new pixmap has undefined contents; draw starts by filling the whole rectangle, so no pixel
    // is left unset.
    QPixmap pixmap(size());
    QPainter painter(&pixmap);
    draw(painter);
    return pixmap;
}

void CWorkBar::paintEvent(QPaintEvent*)
{
    // Drawn off screen first and copied in one go, so that nothing flickers.
    QPixmap frame_image(size());
    {
        // The inner block ends this painter before the image is copied to the widget.
        QPainter painter(&frame_image);
        if (slide.active) {
            painter.drawPixmap(0, 0, slide.under);
            painter.drawPixmap(0, slide.y, slide.strip);
        } else {
            draw(painter);
        }
    }
    QPainter(this).drawPixmap(0, 0, frame_image);
}

void CWorkBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden until the next painting shows them.
    up_visible = down_visible = false;
}

// ---- Folder slide ----

void CWorkBar::SetSelFolder(int index)
{
    // Happens even if the index turns out to be invalid, so a bar that never had a selection
    // starts at folder 0.
    if (current < 0)
        current = 0;
    if (index < 0 || index >= GetFolderCount())
        return;
    const int old = current;
    // Selecting the current folder again does not slide, but it still resets scrolling and
    // selection and notifies the owner.
    const bool animate = index != old && flags.testFlag(Flag::animate) && isVisible();
    QPixmap before;
    if (animate) {
        // The old picture has to be taken before `current` changes, and without hover looks, which
        // would otherwise travel along with the slide.
        hot_folder = hot_item = -1;
        before = render();
    }
    current = index;
    first_visible = 0;
    selected = -1;
    if (animate)
        start_slide(before, old, index);
    // The owner hears of the change when the slide starts, not when it ends. The new folder
    // already counts for geometry and hit tests; only the picture lags behind.
    notify_index(FolderChanged, index);
    QWidget::update();
}

void CWorkBar::start_slide(const QPixmap& before, int from, int to)
{
    // Called once `current` is the new folder, so this renders the final state; the slide then
    // only moves one strip over a still picture.
    const QPixmap after = render();
    const int n = GetFolderCount();
    if (to > from) {
        // The new folder rises from its place at the bottom, its shortcuts under it.
        const int start = height() - header_height * (n - to);
        // In a bar 300 high with headers of 20 and 4 folders, going from 0 to 2 starts at 260, the
        // old place of header 2, and ends at 39. The strip is the header with its shortcuts, 39 to
        // 279 of the new picture.
        const int end = GetFolderRect(to).top();
        const QRect area = GetItemArea();
        slide.under = before;
        slide.strip = after.copy(QRect(0, end, width(), area.bottom() + 1 - end));
        slide.y = start;
        slide.end = end;
        slide.step = -slide_step;
    } else {
        // The folders below the new one sink to the bottom, uncovering its shortcuts.
        const int start = header_height * (to + 1) - 1;
        // In the same bar, going from 2 to 0 starts at 19, where header 1 was, and ends at 240,
        // where it belongs now. The strip is cut from the old picture, and the new one lies under
        // it.
        const int end = height() - header_height * (n - to - 1);
        slide.under = after;
        slide.strip = before.copy(QRect(0, start, width(), height() - start));
        slide.y = start;
        slide.end = end;
        slide.step = slide_step;
    }
    // Without any distance to cover, the timer is not started and paintEvent draws normally.
    slide.active = slide.y != slide.end;
    if (slide.active)
        slider.start();
}

// ---- Timers ----

int CWorkBar::GetTimerInterval(Timer id) const
{
    const QTimer* timer = id == Timer::hover    ? &hover
                          : id == Timer::scroll ? &scroller
                          : id == Timer::slide  ? &slider
                                                : nullptr;
    // 0 stands for a timer that is not running, whatever interval it is set to.
    return timer && timer->isActive() ? timer->interval() : 0;
}

void CWorkBar::OnTimer(Timer id)
{
    switch (id) {
    case Timer::hover:
        // The pointer's real position is polled, so the highlight goes even if the last move seen
        // was still inside the bar.
        if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
            hot_folder = hot_item = -1;
            hover.stop();
            QWidget::update();
        }
        break;
    case Timer::scroll:
        // Repeats while the button is held. Moving off the button pauses the scrolling without
        // ending the gesture; reaching the top ends it, because the up button then disappears.
        if (gesture == Gesture::up) {
            if (gesture_over && first_visible > 0)
                scroll(-1);
            if (first_visible == 0)
                end_gesture();
        } else if (gesture == Gesture::down) {
            if (gesture_over && can_scroll_down())
                scroll(1);
            if (!can_scroll_down())
                end_gesture();
        }
        break;
    case Timer::slide:
        if (!slide.active) {
            slider.stop();
            break;
        }
        slide.y += slide.step;
        // Tests for passing the end, since the distance need not be a multiple of the step: from
        // 260 to 39 by 30 goes 50, then 20. The overshoot is never shown, because paintEvent draws
        // normally once the slide is inactive.
        if ((slide.step < 0 && slide.y <= slide.end) || (slide.step > 0 && slide.y >= slide.end)) {
            slide.active = false;
            slide.under = slide.strip = QPixmap();
            slider.stop();
        }
        QWidget::update();
        break;
    default:
        break;
    }
}

bool CWorkBar::can_scroll_down() const
{
    const CBarFolder* folder = GetCurrentFolder();
    // Scrolling stops at the latest when the last shortcut is the first one shown, even if it is
    // too tall to fit.
    if (!folder || folder->GetItemCount() == 0 || first_visible >= folder->GetItemCount() - 1)
        return false;
    return GetItemRect(folder->GetItemCount() - 1).bottom() > GetItemArea().bottom();
}

void CWorkBar::scroll(int by)
{
    // Only the lower end is limited here; before scrolling down, callers must ask can_scroll_down.
    first_visible = std::max(0, first_visible + by);
    QWidget::update(GetItemArea());
}

// ---- Mouse and keys ----

void CWorkBar::track_hover(const QPoint& point)
{
    int index = -1;
    const Hit hit = HitTest(point, index);
    const int folder = hit == Hit::folder ? index : -1;
    const int item = hit == Hit::item ? index : -1;
    if (folder != hot_folder || item != hot_item) {
        // Only the looks that change are drawn again.
        for (int header : {hot_folder, folder})
            if (header >= 0)
                QWidget::update(GetFolderRect(header));
        for (int shortcut : {hot_item, item})
            if (shortcut >= 0)
                QWidget::update(GetIconRect(shortcut).adjusted(-2, -2, 2, 2));
        hot_folder = folder;
        hot_item = item;
        hot_pressed = false;
    }
    // The timer notices when the pointer has left the bar and clears the highlight.
    if (folder >= 0 || item >= 0)
        hover.start();
    // While the program shows its wait cursor, the bar leaves the cursor alone.
    if (!cWaitCursor::IsBusy()) {
        if (folder >= 0)
            setCursor(workbar_resources::cursor(workbar_resources::folder_cursor));
        else
            unsetCursor();
    }
}

// Grabbing the mouse brings moves and the release here even outside the bar. The press was on the
// target, so gesture_over starts out true.
void CWorkBar::begin_gesture(Gesture kind, int index)
{
    gesture = kind;
    gesture_index = index;
    gesture_over = true;
    dragging = false;
    grabMouse();
}

void CWorkBar::end_gesture()
{
    // The gesture is cleared before anything else, so that a nested call, for instance from an
    // event set off by releasing the mouse, returns at once. Calling it without a gesture does
    // nothing.
    const Gesture ended = gesture;
    gesture = Gesture::none;
    if (ended == Gesture::none)
        return;
    const bool was_dragging = dragging;
    scroller.stop();
    releaseMouse();
    up_pressed = down_pressed = false;
    hot_pressed = false;
    dragging = false;
    drop_mark = -1;
    gesture_over = false;
    if (!cWaitCursor::IsBusy())
        unsetCursor();
    switch (ended) {
    case Gesture::folder:
        QWidget::update(GetFolderRect(gesture_index));
        break;
    case Gesture::item:
        // A drag leaves a drop mark that may be anywhere in the area, so all is repainted; a plain
        // press only changed the frame of the icon.
        if (was_dragging)
            QWidget::update();
        else
            QWidget::update(GetIconRect(gesture_index).adjusted(-2, -2, 2, 2));
        break;
    default:
        QWidget::update(GetItemArea());
        break;
    }
}

void CWorkBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // A second button during a gesture is ignored, so a menu cannot open while the bar holds
        // the mouse.
        if (gesture == Gesture::none)
            show_context_menu(point, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || gesture != Gesture::none)
        return;
    // Taking the focus ends a rename in progress.
    setFocus(Qt::MouseFocusReason);
    // Tested only after the focus change: a rename that has just ended may have changed a label,
    // and with it the height and place of shortcuts.
    int index = -1;
    switch (HitTest(point, index)) {
    case Hit::folder:
        begin_gesture(Gesture::folder, index);
        QWidget::update(GetFolderRect(index));
        break;
    case Hit::item:
        begin_gesture(Gesture::item, index);
        hot_item = index;
        hot_pressed = true;
        QWidget::update(GetIconRect(index).adjusted(-2, -2, 2, 2));
        break;
    case Hit::up:
        begin_gesture(Gesture::up, index);
        up_pressed = true;
        // The first repeat comes one interval after the press; a shorter click scrolls once, on
        // release.
        scroller.start();
        QWidget::update(up_rect);
        break;
    case Hit::down:
        begin_gesture(Gesture::down, index);
        down_pressed = true;
        scroller.start();
        QWidget::update(down_rect);
        break;
    default:
        break;
    }
}

void CWorkBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int index = -1;
    switch (gesture) {
    case Gesture::none:
        // With a button held but no gesture, such as after a press on empty space, hover looks
        // stay as they are.
        if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
            track_hover(point);
        break;
    case Gesture::folder: {
        const bool over = HitTest(point, index) == Hit::folder && index == gesture_index;
        if (over != gesture_over) {
            gesture_over = over;
            QWidget::update(GetFolderRect(gesture_index));
        }
        break;
    }
    case Gesture::item:
        move_in_item_gesture(point);
        break;
    case Gesture::up:
    case Gesture::down: {
        const QRect& button = gesture == Gesture::up ? up_rect : down_rect;
        const bool over = button.contains(point);
        if (over != gesture_over) {
            gesture_over = over;
            (gesture == Gesture::up ? up_pressed : down_pressed) = over;
            QWidget::update(button);
        }
        break;
    }
    }
}

int CWorkBar::drop_index_at(const QPoint& point) const
{
    const CBarFolder* folder = GetCurrentFolder();
    int index = -1;
    // Over a shortcut the drop goes to that shortcut's index; below the last one it goes to the
    // end, index `count`. Elsewhere, as between two large icons, there is no place and the result
    // is -1.
    if (HitTest(point, index) == Hit::item)
        return index;
    const int count = folder ? folder->GetItemCount() : 0;
    if (count > 0 && GetItemArea().contains(point) && point.y() > GetItemRect(count - 1).bottom())
        return count;
    return -1;
}

void CWorkBar::move_in_item_gesture(const QPoint& point)
{
    int index = -1;
    const Hit hit = HitTest(point, index);
    if (!dragging) {
        // A drag begins only when the pointer leaves the shortcuts altogether. Sliding from
        // shortcut 2 onto 3 merely releases the pressed look, and coming back to 2 restores it.
        if (hit == Hit::item) {
            const bool over = index == gesture_index;
            if (over != hot_pressed) {
                hot_pressed = over;
                QWidget::update(GetIconRect(gesture_index).adjusted(-2, -2, 2, 2));
            }
            return;
        }
        if (!flags.testFlag(Flag::item_drag))
            return;
        // From here on the drag lasts until the gesture ends; going back over a shortcut now moves
        // the drop mark instead of the pressed look.
        dragging = true;
        hot_item = gesture_index;
        hot_pressed = true;
    }
    const int mark = drop_index_at(point);
    if (mark != drop_mark) {
        drop_mark = mark;
        QWidget::update(GetItemArea());
    }
    if (!cWaitCursor::IsBusy())
        setCursor(workbar_resources::cursor(mark >= 0 ? workbar_resources::drag_cursor
                                                      : workbar_resources::no_drop_cursor));
}

void CWorkBar::release_item_gesture(const QPoint& point)
{
    // Everything needed is read before end_gesture, which clears `dragging` and the drop mark.
    const int pressed = gesture_index;
    const bool was_dragging = dragging;
    int index = -1;
    const Hit hit = HitTest(point, index);
    const int target = was_dragging ? drop_index_at(point) : -1;
    const QRect pressed_rect = GetItemRect(pressed);
    end_gesture();
    hot_item = -1;
    if (was_dragging) {
        // Dropping a shortcut on itself changes nothing and is not reported.
        if (target >= 0 && target != pressed) {
            WorkBarNotifyRecord record;
            record.index = pressed;
            record.drag_first = current;
            record.drag_second = pressed;
            // The owner decides first and may change the bar while doing so, so the folder is
            // looked up again before the move.
            if (notify(ItemMoved, record) != 0)
                if (CBarFolder* folder = GetCurrentFolder())
                    folder->MoveItem(pressed, target);
        }
        QWidget::update();
        return;
    }
    if (hit == Hit::item && index == pressed) {
        const int old = selected;
        selected = pressed;
        if (flags.testFlag(Flag::repaint_selection)) {
            if (old >= 0)
                QWidget::update(GetItemRect(old));
            QWidget::update(pressed_rect);
        }
        // Comes last, when the gesture is over and the selection is set, so the owner finds the
        // bar in a settled state.
        notify_index(ItemClicked, pressed);
    }
}

void CWorkBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    int index = -1;
    switch (gesture) {
    // The gesture may have ended before the button came up, by reaching the end of the list or by
    // losing the focus; the release then does nothing.
    case Gesture::none:
        break;
    case Gesture::folder: {
        const Hit hit = HitTest(point, index);
        end_gesture();
        if (hit == Hit::folder && index != current)
            SetSelFolder(index);
        break;
    }
    case Gesture::item:
        release_item_gesture(point);
        break;
    case Gesture::up:
        // Scrolls once more if the pointer is still on the button, which makes a short click move
        // by one shortcut.
        if (up_rect.contains(point) && first_visible > 0)
            scroll(-1);
        end_gesture();
        break;
    case Gesture::down:
        if (down_rect.contains(point) && can_scroll_down())
            scroll(1);
        end_gesture();
        break;
    }
}

void CWorkBar::keyPressEvent(QKeyEvent* event)
{
    // Keys do nothing while a gesture runs, Escape included.
    if (gesture != Gesture::none) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CWorkBar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Abandons the gesture: clicks and drops are reported only from mouseReleaseEvent, so nothing
    // is selected or moved.
    end_gesture();
}

void CWorkBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    end_gesture();
}

void CWorkBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Switching to another window may take the release with it, so the mouse is given back now.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        end_gesture();
}

// ---- Menus and commands ----

void CWorkBar::show_context_menu(const QPoint& point, const QPoint& global)
{
    if (focus_in_child())
        return;
    // OnCommand reads last_index afterwards. After a hit on a shortcut it is that shortcut's
    // index, otherwise a folder's, so each command must fit the menu it came from.
    last_hit = HitTest(point, last_index);
    PopupMenu loaded;
    PopupMenu menu;
    // Copies the loaded menu without the given commands. What the flags forbid is missing
    // altogether; what merely does not apply now is greyed further down.
    const auto keep_unless = [&](const std::vector<int>& removed) {
        for (const PopupMenu::Item& item : loaded.items()) {
            if (item.separator)
                menu.AppendSeparator();
            else if (std::find(removed.begin(), removed.end(), item.id) == removed.end())
                menu.AppendMenu(item.id, item.text);
        }
    };
    if (last_hit == Hit::item) {
        CLindralMenu::load_by_id(CLindralMenu::shortcut_menu, loaded);
        std::vector<int> removed;
        if (!flags.testFlag(Flag::item_remove))
            removed.push_back(command_id::BarRemoveShortcut);
        if (!flags.testFlag(Flag::item_edit))
            removed.push_back(command_id::BarRenameShortcut);
        keep_unless(removed);
    } else {
        CLindralMenu::load_by_id(CLindralMenu::work_bar_menu, loaded);
        std::vector<int> removed;
        if (!flags.testFlag(Flag::folder_remove))
            removed.push_back(command_id::BarRemoveGroup);
        if (!flags.testFlag(Flag::folder_edit)) {
            removed.push_back(command_id::BarRenameGroup);
            removed.push_back(command_id::BarAddGroup);
        }
        keep_unless(removed);
        // Greys the icon size already in use.
        menu.EnableMenuItem(IsSmallIcons() ? command_id::BarSmallIcons : command_id::BarLargeIcons,
                            false);
        if (GetFolderCount() <= 1)
            menu.EnableMenuItem(command_id::BarRemoveGroup, false);
        if (!clipboard)
            menu.EnableMenuItem(command_id::BarPaste, false);
    }
    const int chosen = menu.TrackPopupMenu(global.x(), global.y());
    if (chosen != 0) {
        const PopupMenu::Item* item = menu.find(chosen);
        // The result is 0 when the menu was closed without a choice; a greyed entry is not carried
        // out either.
        if (item && !item->grayed)
            OnCommand(chosen);
    }
}

void CWorkBar::OnCommand(int id)
{
    // The shortcut is looked up in the current folder and is null when last_index does not fit it,
    // so opening, cutting and copying then do nothing.
    CBarFolder* folder = GetCurrentFolder();
    CBarItem* item = folder ? folder->GetItem(last_index) : nullptr;
    switch (id) {
    case command_id::BarLargeIcons:
        SetSmallIcons(false);
        QWidget::update();
        break;
    case command_id::BarSmallIcons:
        SetSmallIcons(true);
        QWidget::update();
        break;
    case command_id::BarPaste:
        paste_clipboard(folder);
        break;
    case command_id::BarAddGroup:
        add_folder_to_rename();
        break;
    case command_id::BarRemoveGroup:
        remove_clicked_folder();
        break;
    case command_id::BarRenameGroup:
        StartFolderRename(last_index);
        break;
    case command_id::BarHide:
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::work_bar);
        break;
    case command_id::OpenTreeItem:
        // Opening from the menu sends the same notification as a click, but leaves the selection
        // as it was.
        if (item)
            notify_index(ItemClicked, last_index);
        break;
    case command_id::BarCut:
    case command_id::BarCopy:
        if (item)
            keep_in_clipboard(*item, id == command_id::BarCut);
        break;
    case command_id::BarRemoveShortcut:
        remove_item(last_index);
        break;
    case command_id::BarRenameShortcut:
        StartItemRename(last_index);
        break;
    default:
        break;
    }
}

void CWorkBar::paste_clipboard(CBarFolder* folder)
{
    if (!clipboard || !folder)
        return;
    // Pastes a copy, so the clipboard can be pasted again; the folder takes the copy over.
    // SetItemLabel works on the current folder, so `folder` has to be that one, as it is when
    // OnCommand calls.
    const int index = folder->AddItem(lxEvent::create_from(clipboard.get()));
    const char* label = clipboard->get_value(keys::label).get_string();
    SetItemLabel(index, label ? label : "");
    QWidget::update();
}

void CWorkBar::add_folder_to_rename()
{
    const int index = AddFolder(cResString(string_ids::Group).get_text());
    // The folder limit was reached and AddFolder has already told the user.
    if (index < 0)
        return;
    StartFolderRename(index);
    QWidget::update();
}

void CWorkBar::remove_clicked_folder()
{
    const CBarFolder* removed = GetFolder(last_index);
    if (!removed)
        return;
    // Only a folder that still holds shortcuts needs a confirmation; an empty one goes at once.
    if (removed->GetItemCount() > 0) {
        const Prompt question = Prompt::YesNo(
            "", cResString(string_ids::ShortcutsInGroup).get_text(), Prompt::Icon::warning);
        if (question.DoModal(this) == IDNO)
            return;
    }
    RemoveFolder(last_index);
}

void CWorkBar::keep_in_clipboard(const CBarItem& item, bool cut)
{
    // The copy has to be made before the removal, which ends the life of `item`. The shortcut
    // removed is the one at last_index, so the caller must pass that same one.
    clipboard.reset(lxEvent::create_from(item.GetTarget()));
    if (cut)
        remove_item(last_index);
}

// ---- Renames ----

void CWorkBar::StartFolderRename(int index)
{
    const CBarFolder* folder = GetFolder(index);
    if (!folder)
        return;
    // The edit is a child of the bar and deletes itself when done, so no pointer is kept. Its
    // report arrives in OnWorkBarNotify.
    auto* edit = new CGfxGroupEdit(this, this, CGfxGroupEdit::folder_kind, index);
    edit->SetMultiLine(true);
    edit->setGeometry(GetFolderRect(index).adjusted(2, 2, -2, -2));
    edit->Start(qt(folder->GetLabel()));
}

void CWorkBar::StartItemRename(int index)
{
    const CBarFolder* folder = GetCurrentFolder();
    const CBarItem* item = folder ? folder->GetItem(index) : nullptr;
    if (!item)
        return;
    const QRect area = GetItemArea();
    const QRect label = GetLabelRect(index);
    auto* edit = new CGfxGroupEdit(this, this, CGfxGroupEdit::item_kind, index);
    QRect place;
    if (IsSmallIcons()) {
        const int left = area.left() + 8;
        // In an area from 0 to 99 with the label from 50 to 65, left is 8 and right 81; after the
        // shift the edit covers 25 to 98 across and 44 to 67 down. In a narrow bar the lower bound
        // keeps it 19 pixels wide.
        const int right = std::max(area.right() - 18, left + 18);
        place = QRect(QPoint(left, label.top()), QPoint(right, label.bottom() + 8))
                    .translated(16 + 1, -6);
        edit->SetMultiLine(false);
    } else {
        // Takes the full width of the area, the same width at which the label was wrapped, so the
        // text breaks in about the same places and the edit can only grow downwards.
        place = QRect(area.left(), label.top(), area.width(), label.height() + 5);
        edit->SetMultiLine(true);
    }
    // Placed before Start, whose first text change already compares the label with the edit's
    // size.
    edit->setGeometry(place);
    edit->Start(qt(item->GetLabel()));
}
