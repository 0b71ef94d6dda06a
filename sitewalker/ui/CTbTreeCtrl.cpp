/*
 * Shows a toolbar's atoms as tree items and turns clicks, menu commands and drag hovering into
 * calls on those atoms. An item stores its atom's number and the atom stores its item's address;
 * numbers are resolved through WebAtom::FromNumber and addresses are checked against live_items,
 * so a link whose other end is gone can be noticed. FillFromToolbar builds the items through
 * AddAtomSubtree and InsertAtom, and UpdateItem changes or deletes them later. Dragging uses a
 * single timer, which either scrolls the view or opens a closed folder.
 */
#include "CTbTreeCtrl.h"

#include "CSimpleInputDialog.h"
#include "ErrorBox.h"

#include <sitewalker/core/ColourSet.h>
#include <sitewalker/core/WebFolder.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/draw/DrawingHelpers.h>

#include <com/Registration.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// The item data role that holds the atom's number; the role after it, Qt::UserRole + 1, marks the
// drop highlight.
constexpr int atom_role = Qt::UserRole;
constexpr int item_height = 18;

// Red is in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. A negative value
// stands for no colour and gives the fallback.
QColor colour_of(long value, QColor otherwise)
{
    if (value < 0)
        return otherwise;
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// An empty text counts as blank too, since nothing other than a space is found in it; a tab does
// not count as blank.
bool only_blanks(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

CTbTreeCtrl::CTbTreeCtrl(QWidget* parent, const ColourSet* colours, bool flat)
    : QTreeWidget(parent), flat_look(flat), colour_set(colours)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setMouseTracking(false);
    setExpandsOnDoubleClick(false);
    if (flat) {
        setRootIsDecorated(false);
        setIndentation(12);
    }
    QPalette shade = palette();
    shade.setColor(QPalette::Base, colour_of(colours ? colours->background : -1, Qt::white));
    setPalette(shade);
    setAutoFillBackground(true);

    const QImage state = LoadModuleBitmap(228);
    // The width of the open or closed strip joined to the left of the icons. It is 0 outside the
    // flat look or when the bitmap does not load, and then no strips are joined.
    state_width = flat && !state.isNull() ? state.width() : 0;
    if (state_width)
        setIconSize(QSize(state_width + 16, 16));
    // An entry's place becomes its image index, 0 to 3, so the order must agree with the image
    // constants InsertAtom uses.
    const struct
    {
        int icon, state;
        const char* failure;
    } standard[] = {{221, 228, "Failed to add EMPTY ATOM bitmap"},
                    {233, 228, "Failed to add EMPTY FOLDER bitmap"},
                    {234, 229, "Failed to add EXPANDED FOLDER bitmap"},
                    {233, 230, "Failed to add CLOSED ATOM bitmap"}};
    for (const auto& image : standard)
        if (AddResourceImage(image.icon) < 0) {
            OutputDebugString(image.failure);
            // An empty icon holds the place of a failed image; without it the later images would
            // move down one index.
            images.emplace_back();
        }

    // These signals also fire when code calls setExpanded, so OnItemExpanded runs for clicks
    // handled here and for folders opened by a drag, not just for the tree's own handling.
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
    connect(&timer, &QTimer::timeout, this, [this] { DragTimerTick(); });
    hide();
}

CTbTreeCtrl::~CTbTreeCtrl()
{
    // The atoms must not keep items that go with the tree.
    live_items.clear();
}

// --- images ---------------------------------------------------------------------------------

std::int32_t CTbTreeCtrl::AddImage(const QImage& image)
{
    if (image.isNull())
        return -1;
    images.emplace_back(QPixmap::fromImage(image));
    return static_cast<std::int32_t>(images.size() - 1);
}

std::int32_t CTbTreeCtrl::AddResourceImage(int resource)
{
    const QImage icon = LoadModuleBitmap(static_cast<std::uint16_t>(resource));
    if (icon.isNull())
        return -1;
    // Without a colour set the image is drawn on white, with 0xFF00FF as the transparent colour.
    const long background = colour_set ? colour_set->background : 0xFFFFFF;
    const long transparent = colour_set ? colour_set->local_transparent : 0xFF00FF;
    QImage drawn;
    if (!MakeImageBitmap(icon, drawn, nullptr, background, transparent))
        return -1;
    // Resource 233 is loaded twice by the constructor, and the number of images already stored
    // tells the two apart: with one stored it gets strip 228, with three stored it gets strip 230.
    // If the strip cannot be made, the icon is added without it.
    if (state_width) {
        // Folders show their state, plain atoms an empty strip.
        const int state_id = resource == 234                         ? 229
                             : resource == 233 && images.size() == 3 ? 230
                                                                     : 228;
        QImage state;
        if (MakeImageBitmap(LoadModuleBitmap(static_cast<std::uint16_t>(state_id)), state, nullptr,
                            background, transparent))
            drawn = ConcatBitmaps(state, drawn);
    }
    return AddImage(drawn);
}

std::int32_t CTbTreeCtrl::AddImageFile(const std::string& file_name, long transparent)
{
    const QImage source = LoadBmpFile(file_name);
    if (source.isNull()) {
        OutputDebugString("Invalid param in CTbTreeCtrl::AddImage\r\n");
        return -1;
    }
    QImage drawn;
    Rect16 size;
    SetRect16(size, 0, 0, 16, 16);
    const long background = colour_set ? colour_set->background : 0xFFFFFF;
    if (!MakeImageBitmap(source, drawn, &size, background, transparent))
        return -1;
    // Images from files get the strip of bitmap 228, so that they line up with the standard images
    // in the flat look.
    if (state_width) {
        QImage state;
        if (MakeImageBitmap(LoadModuleBitmap(228), state, nullptr, background,
                            colour_set ? colour_set->local_transparent : 0xFF00FF))
            drawn = ConcatBitmaps(state, drawn);
    }
    return AddImage(drawn);
}

const QIcon& CTbTreeCtrl::Image(std::int32_t index) const
{
    static const QIcon none;
    // An index out of range, such as the -1 of an atom without an image, gives an empty icon.
    return index >= 0 && index < ImageCount() ? images[static_cast<std::size_t>(index)] : none;
}

// --- items ----------------------------------------------------------------------------------

WebAtom* CTbTreeCtrl::AtomOf(const QTreeWidgetItem* item)
{
    return item ? WebAtom::FromNumber(item->data(0, atom_role).toLongLong()) : nullptr;
}

QTreeWidgetItem* CTbTreeCtrl::ItemOf(const WebAtom& atom) const
{
    // The address may be that of a deleted item or of an item in another tree. The lookup compares
    // addresses without touching the item, so a stale one gives null.
    auto* item = reinterpret_cast<QTreeWidgetItem*>(atom.GetTreeItem());
    return item && live_items.contains(item) ? item : nullptr;
}

void CTbTreeCtrl::ForgetItems()
{
    // The atoms are told while their items still exist, and the set is emptied before clear()
    // deletes the items, so live_items holds no dead address.
    if (toolbar)
        toolbar->Notify(WebAtom::TreeItemsRemoved, nullptr);
    live_items.clear();
    clear();
}

bool CTbTreeCtrl::InsertAtom(WebAtom* parent, WebAtom& atom)
{
    // An index of -1 means that no image has been chosen yet; an atom that has one keeps it.
    if (atom.GetImageIndex() == -1) {
        auto* folder = dynamic_cast<WebFolder*>(&atom);
        if (folder && folder->GetChildCount() > 0) {
            folder->SetOpenImage(OpenFolderImage);
            folder->SetClosedImage(ClosedFolderImage);
            atom.SetImageIndex(ClosedFolderImage);
        } else if (folder) {
            folder->SetOpenImage(EmptyFolderImage);
            folder->SetClosedImage(EmptyFolderImage);
            atom.SetImageIndex(atom.HasFlags(WebAtom::FolderOpen) ? OpenFolderImage
                                                                  : ClosedFolderImage);
        } else {
            atom.SetImageIndex(AtomImage);
        }
    }
    QTreeWidgetItem* parent_item = parent ? ItemOf(*parent) : nullptr;
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(atom.GetName()));
    item->setIcon(0, Image(atom.GetImageIndex()));
    item->setData(0, atom_role, static_cast<qlonglong>(atom.GetNumber()));
    item->setSizeHint(0, QSize(-1, item_height));
    // An atom goes under its parent's item. If the parent has no item here, it goes to the end of
    // the top level, and with no parent at all it goes to the top.
    if (parent_item)
        parent_item->addChild(item);
    else if (parent)
        addTopLevelItem(item);
    else
        insertTopLevelItem(0, item);
    live_items.insert(item);
    atom.SetTreeItem(reinterpret_cast<std::intptr_t>(item));
    // Under an open folder the image is asked for at once; under a closed one that waits until
    // OnItemExpanded runs.
    if (parent && parent->HasFlags(WebAtom::FolderOpen)) {
        atom.RequestImage();
        if (parent_item)
            parent_item->setExpanded(true);
    }
    return true;
}

// Walks the atoms depth first. An atom that already has a live item gets its number and name
// refreshed instead of a second item, so filling again makes no duplicates. An atom flagged
// NoOwnItem is passed over, and its children land on the top level because InsertAtom finds no
// parent item.
bool CTbTreeCtrl::AddAtomSubtree(WebAtom* parent, WebAtom& atom)
{
    if (!atom.HasFlags(WebAtom::NoOwnItem) && !ItemOf(atom))
        InsertAtom(parent, atom);
    if (QTreeWidgetItem* item = ItemOf(atom)) {
        item->setData(0, atom_role, static_cast<qlonglong>(atom.GetNumber()));
        item->setText(0, QString::fromStdString(atom.GetName()));
    }
    for (std::size_t i = 0; i < atom.GetChildCount(); ++i)
        if (WebAtom* child = atom.GetChild(i))
            AddAtomSubtree(&atom, *child);
    return true;
}

bool CTbTreeCtrl::FillFromToolbar(WebToolBar* shown, bool rebuild)
{
    // This must come before toolbar is replaced, since ForgetItems notifies the toolbar shown
    // until now.
    if (rebuild)
        ForgetItems();
    if (rebuild && shown && shown != toolbar)
        shown->Notify(WebAtom::TreeItemsRemoved, nullptr); // items of an earlier showing
    toolbar = shown;
    if (!shown)
        return true;
    if (rebuild) {
        if (shown->GetName().empty())
            shown->SetName(("TB from " + shown->GetServerUrl()).c_str());
        // The flag is set before the walk, so InsertAtom finds the toolbar open and asks for the
        // images of its direct children.
        shown->AddFlags(WebAtom::FolderOpen);
    }
    return AddAtomSubtree(nullptr, *shown);
}

void CTbTreeCtrl::Fill(WebToolBar& shown, bool was_empty)
{
    // A change of toolbar forces a rebuild; otherwise a toolbar that was not empty keeps its items
    // and new atoms are added to them.
    FillFromToolbar(&shown, was_empty || &shown != toolbar);
}

// The mask's bits can be combined. Deletion is handled last because the item is gone after it; an
// atom without a live item here is ignored.
void CTbTreeCtrl::UpdateItem(const WebAtom& atom, int mask)
{
    QTreeWidgetItem* item = ItemOf(atom);
    if (!item)
        return;
    if (mask & WebToolBar::UpdateImage)
        item->setIcon(0, Image(atom.GetImageIndex()));
    if (mask & WebToolBar::RepointItem)
        item->setData(0, atom_role, static_cast<qlonglong>(atom.GetNumber()));
    if (mask & WebToolBar::DeleteItem) {
        // The item's children go with it; their atoms hear of it as well.
        std::vector<QTreeWidgetItem*> doomed{item};
        // The list grows while it is walked: an item with two children, one of which has a child,
        // ends as four entries. Indexes are used because push_back may move the vector's storage.
        for (std::size_t i = 0; i < doomed.size(); ++i)
            for (int c = 0; c < doomed[i]->childCount(); ++c)
                doomed.push_back(doomed[i]->child(c));
        // The item leaves live_items before its atom is notified, so ItemOf no longer finds it. An
        // atom that has meanwhile been given another item is not told, as it would lose a valid
        // link.
        for (QTreeWidgetItem* gone : doomed) {
            live_items.remove(gone);
            if (WebAtom* owner = AtomOf(gone);
                owner && owner->GetTreeItem() == reinterpret_cast<std::intptr_t>(gone))
                owner->Notify(WebAtom::TreeItemsRemoved, nullptr);
        }
        const_cast<WebAtom&>(atom).Notify(WebAtom::TreeItemsRemoved, nullptr);
        // Deleting the item also deletes its children, so this comes after the loop that reads
        // them.
        delete item;
    }
}

WebAtom* CTbTreeCtrl::HitTest(int x, int y) const
{
    return AtomOf(itemAt(QPoint(x, y)));
}

WebAtom* CTbTreeCtrl::GetSelectedAtom() const
{
    return AtomOf(currentItem());
}

void CTbTreeCtrl::SelectAtom(WebAtom* atom, int code)
{
    QTreeWidgetItem* item = atom ? ItemOf(*atom) : nullptr;
    // Code 8 moves the drop highlight and leaves the current item alone; other codes make the
    // atom's item current. There, a null atom or one without a live item clears the current item.
    if (code == 8) {
        SetDropHighlight(atom);
        return;
    }
    setCurrentItem(item);
}

// Keeps the mark on at most one item: the others are unmarked first, then the given atom's item is
// marked and coloured, and finally the others lose their background. Null just clears the
// highlight.
void CTbTreeCtrl::SetDropHighlight(WebAtom* atom)
{
    QTreeWidgetItem* item = atom ? ItemOf(*atom) : nullptr;
    for (const QTreeWidgetItem* each : live_items)
        if (each != item && each->data(0, Qt::UserRole + 1).toBool())
            const_cast<QTreeWidgetItem*>(each)->setData(0, Qt::UserRole + 1, false);
    if (item) {
        item->setData(0, Qt::UserRole + 1, true);
        item->setBackground(0, palette().highlight());
    }
    for (const QTreeWidgetItem* each : live_items)
        if (each != item)
            const_cast<QTreeWidgetItem*>(each)->setBackground(0, QBrush());
}

WebAtom* CTbTreeCtrl::GetDropHighlight() const
{
    for (const QTreeWidgetItem* each : live_items)
        if (each->data(0, Qt::UserRole + 1).toBool())
            return AtomOf(each);
    return nullptr;
}

void CTbTreeCtrl::OnItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    WebAtom* atom = AtomOf(item);
    // Items whose atom is gone, and atoms that are not folders, have no open state to record.
    if (!atom || !atom->IsFolder())
        return;
    if (expanded)
        atom->AddFlags(WebAtom::FolderOpen);
    else
        atom->RemoveFlags(WebAtom::FolderOpen);
    viewport()->update();
    // Opened or closed, children that still show no image of their own ask for it.
    const long number = atom->GetNumber();
    // The folder is looked up by number in each round, because a request for an image may lead to
    // its removal; the loop then ends. The child count is read again for the same reason.
    for (std::size_t i = 0; WebAtom* folder = WebAtom::FromNumber(number); ++i) {
        if (i >= folder->GetChildCount())
            break;
        WebAtom* child = folder->GetChild(i);
        if (child && child->GetImageIndex() <= ClosedFolderImage)
            child->RequestImage();
    }
}

// --- clicks ---------------------------------------------------------------------------------

QRect CTbTreeCtrl::ExecuteRect(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    // Asks the style where it would draw the item's text, so the result follows the icon size,
    // indentation and font in use.
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = visualRect(index);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (!item->icon(0).isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    option.text = item->text(0);
    option.icon = item->icon(0);
    option.decorationSize = iconSize();
    option.font = font();
    option.fontMetrics = fontMetrics();
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin;
    // The 20 pixels before the text take in the icon. With text starting at x 60 and a padded
    // width of 50, the rectangle covers x 40 to 109, so a click further right on the row selects
    // without executing.
    return QRect(text.left() - 20, option.rect.top(), width + 20, option.rect.height());
}

void CTbTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes its own handling first; the atom is acted on when the button is
    // released, not when it is pressed.
    QTreeWidget::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnClick(point);
    else if (event->button() == Qt::RightButton)
        OnRightClick(point);
}

void CTbTreeCtrl::OnClick(QPoint point)
{
    QTreeWidgetItem* item = itemAt(point);
    WebAtom* atom = AtomOf(item);
    if (!atom)
        return;
    SetDropHighlight(nullptr);
    setCurrentItem(item);
    const QRect execute = ExecuteRect(item);
    if (flat_look && atom->IsFolder()) {
        // The strip lies directly left of the execute rectangle: with that at x 40 and a strip 16
        // wide, it covers x 24 to 39. A click there toggles the folder and returns without
        // executing it.
        const QRect strip(execute.left() - state_width, execute.top(), state_width,
                          execute.height());
        if (strip.contains(point)) {
            auto* folder = static_cast<WebFolder*>(atom);
            const bool open = atom->HasFlags(WebAtom::FolderOpen);
            if (open) {
                atom->RemoveFlags(WebAtom::FolderOpen);
                atom->SetImageIndex(folder->GetClosedImage());
                item->setExpanded(false);
            } else {
                atom->AddFlags(WebAtom::FolderOpen);
                atom->SetImageIndex(folder->GetOpenImage());
                // A folder without children still changes its flag and image, but has nothing to
                // expand.
                if (folder->GetChildCount() > 0)
                    item->setExpanded(true);
            }
            // Expanding or collapsing runs OnItemExpanded, which may ask for images, so the atom
            // is resolved again from the item before its new icon is shown.
            if (WebAtom* still = AtomOf(item))
                UpdateItem(*still, WebToolBar::UpdateImage);
            return;
        }
    }
    if (execute.contains(point))
        atom->Execute(nullptr, nullptr, 0, nullptr);
}

void CTbTreeCtrl::OnRightClick(QPoint point)
{
    QTreeWidgetItem* item = itemAt(point);
    WebAtom* atom = AtomOf(item);
    // The number is kept rather than the pointer, so a command that arrives after the atom has
    // gone finds no atom. A click on empty space stores 0, which means none.
    context_atom = atom ? atom->GetNumber() : 0;
    if (!atom)
        return;
    SetDropHighlight(nullptr);
    setCurrentItem(item);
    ShowAtomMenu(*atom, viewport()->mapToGlobal(point));
}

void CTbTreeCtrl::ShowAtomMenu(WebAtom& atom, QPoint global)
{
    atom.ShowContextMenu(global.x(), global.y(), this);
}

WebAtom* CTbTreeCtrl::GetContextAtom() const
{
    return context_atom ? WebAtom::FromNumber(context_atom) : nullptr;
}

void CTbTreeCtrl::OnCommand(int id)
{
    switch (id) {
    case ID_ATOM_CREATE_FOLDER:
        AskForName(false);
        break;
    case ID_ATOM_RENAME:
        AskForName(true);
        break;
    // Preferences belong to the toolbar shown, so this works without a context atom.
    case ID_ATOM_USER_PREFERENCES:
        if (toolbar)
            toolbar->OpenPreferences();
        break;
    default:
        // The resource menus' commands and the atoms' own go to the atom of the menu.
        if (id >= ID_ATOM_EDIT_ITEM && id <= ID_ATOM_NEW_CHANNEL)
            if (WebAtom* atom = GetContextAtom())
                atom->OnMenuCommand(id);
        break;
    }
}

void CTbTreeCtrl::AskForName(bool rename)
{
    WebAtom* atom = GetContextAtom();
    if (!atom)
        return;
    // The atom to be renamed becomes the current item, so the user sees which one the dialog is
    // about.
    if (rename)
        SelectAtom(atom, 9);
    CSimpleInputDialog dialog(this);
    dialog.SetTitle(rename ? "Rename Component:" : "New Folder Name:");
    dialog.SetValue(rename ? atom->GetName() : "Untitled");
    std::string name;
    // Repeats until the name is acceptable or the user cancels. An empty name or one of spaces
    // gives error -1025; one with an ampersand, such as "News & Mail", gives -1030. The rejected
    // text is put back for correction.
    for (;;) {
        if (!dialog.Run()) {
            context_atom = 0;
            return;
        }
        name = dialog.GetValue();
        if (only_blanks(name)) {
            ShowSitewalkerError(this, -1025, MB_ICONSTOP);
        } else if (name.find('&') != std::string::npos) {
            ShowSitewalkerError(this, -1030, MB_ICONSTOP);
        } else {
            break;
        }
        dialog.SetValue(name);
    }
    // The dialog ran its own loop: a rebuild may have replaced or deleted the atom meanwhile.
    atom = GetContextAtom();
    // When the atom reports no toolbar, it may be the toolbar itself; the cast then lets a folder
    // be made directly in it.
    WebToolBar* owner = atom ? atom->GetToolbar() : nullptr;
    if (!owner && atom)
        owner = dynamic_cast<WebToolBar*>(atom);
    if (atom && owner) {
        if (rename)
            owner->RenameAtom(*atom, name);
        else
            owner->CreateFolder(*atom, name);
    }
    // The context atom is used up by this command, as it is on Cancel; a later command needs a new
    // right click.
    context_atom = 0;
}

// --- dragging -------------------------------------------------------------------------------

int CTbTreeCtrl::HoverKind(QPoint point) const
{
    // The first match wins: the row's left and right edges, then the bands at the view's bottom
    // and top, then a closed folder. An edge counts only while its scroll bar can still move that
    // way, so a folder beside an exhausted edge can still be opened.
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return 0;
    const QRect row = visualItemRect(item);
    const QRect client = viewport()->rect();
    const QScrollBar* across = horizontalScrollBar();
    const QScrollBar* down = verticalScrollBar();
    if (point.x() > row.right() - 5 && across->value() < across->maximum())
        return ScrollRightTimer;
    if (point.x() < row.left() + 5 && across->value() > across->minimum())
        return ScrollLeftTimer;
    // The bands are one item high: in a view 200 pixels high, bottom() is 199, so y from 182
    // scrolls down and y below 18 scrolls up.
    if (point.y() > client.bottom() - item_height && down->value() < down->maximum())
        return ScrollDownTimer;
    if (point.y() < client.top() + item_height && down->value() > down->minimum())
        return ScrollUpTimer;
    const WebAtom* atom = AtomOf(item);
    if (atom && atom->IsFolder() && !atom->HasFlags(WebAtom::FolderOpen))
        return ExpandTimer;
    return 0;
}

// A drag_timer of 0 means idle; the hover rectangle is emptied so that an old one cannot match a
// new hover.
void CTbTreeCtrl::StopDragTimer()
{
    timer.stop();
    drag_timer = 0;
    hover_rect = QRect();
}

void CTbTreeCtrl::OnDragOver(QPoint point, bool left_button_down)
{
    // The timer's ticks have no mouse event of their own and work from this point.
    drag_point = point;
    const int kind = left_button_down ? HoverKind(point) : 0;
    if (kind == 0) {
        StopDragTimer();
    } else if (kind == ExpandTimer) {
        // Small movements inside the box keep the count running; leaving it starts the wait again.
        if (drag_timer == ExpandTimer && hover_rect.contains(point))
            return;
        StopDragTimer();
        drag_timer = ExpandTimer;
        hover_ticks = 0;
        // The box is centred on the pointer: from (100, 50) it covers x 90 to 109 and y 40 to 59.
        hover_rect = QRect(point - QPoint(10, 10), QSize(20, 20));
        timer.start(333);
    } else if (drag_timer != kind) {
        // The timer is started anew only when the kind changes. Restarting it at each move would
        // keep putting off the tick while the pointer moves.
        StopDragTimer();
        drag_timer = kind;
        timer.start(100);
    }
}

void CTbTreeCtrl::OnDragLeave()
{
    StopDragTimer();
}

void CTbTreeCtrl::DragScrollStep()
{
    // Repeats the hover check with the pointer's present position and button state, without
    // needing a drag event.
    OnDragOver(viewport()->mapFromGlobal(QCursor::pos()),
               QGuiApplication::mouseButtons() & Qt::LeftButton);
}

void CTbTreeCtrl::DragTimerTick()
{
    // Looked up at each tick, because scrolling moves other items under a pointer that stands
    // still.
    QTreeWidgetItem* item = itemAt(drag_point);
    if (!item || drag_timer == 0)
        return;
    if (drag_timer == ExpandTimer) {
        // The first tick only counts; the second opens the folder, about 666 ms after the hover
        // began. The timer is stopped first, so the folder is opened once.
        if (++hover_ticks >= 2 && hover_rect.contains(drag_point)) {
            StopDragTimer();
            item->setExpanded(true);
        }
        return;
    }
    // After a step the bar may have reached its end, which makes HoverKind answer differently and
    // ends the scrolling.
    if (HoverKind(drag_point) != drag_timer) {
        StopDragTimer();
        return;
    }
    const bool across = drag_timer == ScrollLeftTimer || drag_timer == ScrollRightTimer;
    const bool forward = drag_timer == ScrollDownTimer || drag_timer == ScrollRightTimer;
    // The two flags choose the bar and the direction: right is the horizontal bar forwards, up is
    // the vertical bar backwards. A tick moves it by a single step.
    if (across || forward || drag_timer == ScrollUpTimer)
        (across ? horizontalScrollBar() : verticalScrollBar())
            ->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                    : QAbstractSlider::SliderSingleStepSub);
}
