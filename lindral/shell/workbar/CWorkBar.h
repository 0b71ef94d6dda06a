#pragma once

#include <shell/workbar/WorkBarOwner.h>

#include <kesto/sElement.h>

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CBarFolder;
class CBarItem;

// The owner-drawn window of the work bar. It shows its folders as raised header buttons, those up
// to the current one stacked at the top and the rest at the bottom, and between them the
// shortcuts of the current folder with large or small icons. The user switches folders (with a
// slide), scrolls long folders with two arrow buttons, clicks, drags and renames shortcuts and
// folders, and uses context menus. The bar knows nothing of documents or events: it reports to
// its owner (WorkBarOwner), which accepts or refuses renames and moves; a bar without an owner
// refuses them.
//
// The bar is also the "workbar" element: its folders are its members (and each folder's
// shortcuts the folder's members), its attribute "small_icon" the icon size. The bar deletes its
// folders; the clipboard element is its own. Mouse gestures run as a press-move-release state
// machine holding the mouse grab; losing the grab (focus, hiding) ends them. UI thread only.
class CWorkBar : public QWidget, public sElement, public WorkBarOwner
{
    Q_OBJECT

public:
    // What the bar lets the user do and how it draws.
    enum class Flag : unsigned {
        small_icons = 0x001,
        folder_edit = 0x004,   // folders may be renamed and added
        item_edit = 0x008,     // shortcuts may be renamed
        folder_remove = 0x010, // folders may be removed
        item_remove = 0x020,   // shortcuts may be removed
        // The bar reads nothing from this bit; the program's view sets it all the same, and it is
        // kept so that the flags the bar is created with stay 1021.
        unused_kept_set = 0x040,
        item_drag = 0x080, // shortcuts may be dragged
        animate = 0x100,   // folder changes slide
        // A click on a shortcut repaints the shortcut selected before and the one now selected.
        repaint_selection = 0x200,
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    // The flags the program's view creates the bar with, and those before creation.
    static constexpr Flags default_flags =
        Flags(Flag::folder_edit) | Flag::item_edit | Flag::folder_remove | Flag::item_remove |
        Flag::unused_kept_set | Flag::item_drag | Flag::animate | Flag::repaint_selection;
    static constexpr Flags program_flags = default_flags | Flag::small_icons;

    static constexpr int max_folders = 12;
    // Layout.
    static constexpr int header_height = 22;
    static constexpr int small_icon_gap = 4;
    static constexpr int large_icon_gap = 3;
    static constexpr int small_spacing = 10;
    static constexpr int large_spacing = 8;
    static constexpr int item_margin_left = 5;
    static constexpr int item_margin_top = 5;
    static constexpr int slide_step = header_height;
    static constexpr int slide_delay_ms = 10;

    // What lies at a point.
    enum class Hit { nothing = -1, folder = 0, item = 1, up = 2, down = 3 };

    // Timers: hover check (100 ms), scroll repeat (300 ms), folder slide (10 ms).
    enum class Timer { hover = 1, scroll = 2, slide = 3 };

    explicit CWorkBar(QWidget* parent = nullptr);
    CWorkBar(const CWorkBar&) = delete;
    CWorkBar& operator=(const CWorkBar&) = delete;
    ~CWorkBar() override;

    // Places the bar in `parent` at `rectangle` with the control id and the flags. True.
    bool Create(const QRect& rectangle, QWidget* parent, int control_id, Flags flags);
    // Who is told (not owned; null: nobody, and renames and moves are refused).
    void SetOwner(WorkBarOwner* new_owner) { owner = new_owner; }
    Flags GetFlags() const { return flags; }

    // Folders.
    // Appends a folder; -1 (the user told) when the bar holds max_folders already.
    int AddFolder(const std::string& label);
    // Deletes the folder; the one before it becomes current when the current one went or came
    // after it (folder 0 when it was the first, none when no folder is left).
    void RemoveFolder(int index);
    void RemoveAllFolders();
    void SetFolderLabel(int index, const std::string& text);
    // The label of the current folder's shortcut, its target's "label" and its own "label".
    void SetItemLabel(int index, const std::string& text);
    CBarFolder* GetFolder(int index) const;
    CBarFolder* GetCurrentFolder() const { return GetFolder(current); }
    int GetCurrentFolderIndex() const { return current; }
    int GetFolderCount() const { return int(folders.size()); }
    // Makes the folder current (sliding to it with Flag::animate) and tells the owner.
    void SetSelFolder(int index);

    // Shortcuts; each takes the target (owned from now on). The index of the new shortcut, or
    // -1 for a folder that does not exist (the target is then deleted).
    int AddItem(int folder, sElement* target);
    int AddItemWithDefaultIcon(int folder, sElement* target);
    int AddItemAndRepaint(int folder, sElement* target);

    void SetSmallIcons(bool small);
    bool IsSmallIcons() const { return flags.testFlag(Flag::small_icons); }

    void StartFolderRename(int index);
    void StartItemRename(int index);

    // What lies at the point, with the folder or shortcut index (the current folder for
    // Hit::nothing and the buttons).
    Hit HitTest(const QPoint& point, int& index) const;

    // Geometry, in client coordinates.
    QRect GetFolderRect(int index) const;
    QRect GetItemArea() const;
    QRect GetItemRect(int index) const;
    QRect GetIconRect(int index) const;
    QRect GetLabelRect(int index) const;
    QRect GetUpButtonRect() const;
    QRect GetDownButtonRect() const;
    // The drop mark before shortcut k (k = the count: after the last), and its kind (0 first,
    // 1 between, 2 after the last).
    QRect GetDropMarkRect(int k) const;
    int GetDropMarkKind(int k) const;

    // State.
    int GetSelectedItem() const { return selected; }
    int GetFirstVisibleItem() const { return first_visible; }
    int GetHotFolder() const { return hot_folder; }
    int GetHotItem() const { return hot_item; }
    int GetDropMark() const { return drop_mark; }
    bool IsUpVisible() const { return up_visible; }
    bool IsDownVisible() const { return down_visible; }
    bool IsSliding() const { return slide.active; }
    // The element that Cut or Copy kept (owned by the bar); null when empty.
    sElement* GetClipboard() const { return clipboard.get(); }

    // Runs a command of the bar's menus on the last right click.
    void OnCommand(int id);
    // One tick of a timer; the bar's timers call it.
    void OnTimer(Timer id);
    // The interval of a running timer; 0 when it is not running.
    int GetTimerInterval(Timer id) const;

    // The rename edit's report: codes 2 (shortcut) and 3 (folder); asks the owner and applies the
    // label on a non-zero answer.
    int OnWorkBarNotify(int code, WorkBarNotifyRecord* record) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Gesture { none, folder, item, up, down };

    int notify(int code, WorkBarNotifyRecord& record);
    int notify_index(int code, int index);
    // The shortcut rectangles of the current folder from the first one, unshifted and shifted.
    std::vector<QRect> item_rects() const;
    QSize label_size(int index) const;
    void draw(QPainter& painter);
    void draw_folder(QPainter& painter, int index, bool pressed) const;
    void draw_hot_folder(QPainter& painter, int index) const;
    void draw_item(QPainter& painter, int index, const QRect& rect) const;
    void draw_button(QPainter& painter, const QRect& rect, bool up, bool pressed) const;
    void draw_drop_mark(QPainter& painter) const;
    QPixmap render();
    void update_scroll_buttons();
    bool focus_in_child() const;
    void track_hover(const QPoint& point);
    void show_context_menu(const QPoint& point, const QPoint& global);
    void begin_gesture(Gesture kind, int index);
    // Ends the gesture in progress: timers, grab, pressed looks.
    void end_gesture();
    void move_in_item_gesture(const QPoint& point);
    void release_item_gesture(const QPoint& point);
    bool can_scroll_down() const;
    void scroll(int by);
    int drop_index_at(const QPoint& point) const;
    void start_slide(const QPixmap& before, int from, int to);
    void remove_item(int index);
    // The commands of the menus that take more than a call.
    void paste_clipboard(CBarFolder* folder);
    // Appends a folder with the default label and starts its rename.
    void add_folder_to_rename();
    // Removes the right-clicked folder, asking first when it holds shortcuts.
    void remove_clicked_folder();
    void keep_in_clipboard(const CBarItem& item, bool cut);

    // Colours from the palette, at construction.
    QColor item_area_colour, background_colour, text_colour, face_colour, light_colour,
        highlight_colour, shadow_colour, dark_shadow_colour;

    bool up_visible = false, down_visible = false, up_pressed = false, down_pressed = false;
    QRect up_rect, down_rect;
    Hit last_hit = Hit::nothing; // the last right click
    int last_index = -1;
    int selected = -1;
    Flags flags = default_flags;
    std::vector<CBarFolder*> folders; // owned, also the element members
    int hot_folder = -1;
    int first_visible = 0;
    int hot_item = -1;
    bool hot_pressed = false;
    int drop_mark = -1;
    int drop_kind = 0;
    int current = 0;
    std::unique_ptr<sElement> clipboard;
    WorkBarOwner* owner = nullptr; // not owned

    // The gesture in progress.
    Gesture gesture = Gesture::none;
    int gesture_index = -1;
    bool gesture_over = false; // the cursor is over what was pressed
    bool dragging = false;

    QTimer hover, scroller, slider;

    struct Slide
    {
        bool active = false;
        QPixmap under; // what the strip slides over
        QPixmap strip;
        int y = 0;
        int end = 0;
        int step = 0;
    } slide;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CWorkBar::Flags)
