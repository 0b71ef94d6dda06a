#pragma once

#include <sitewalker/core/AtomMenu.h>
#include <sitewalker/core/AtomTreeView.h>

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <vector>

struct ColourSet;
class WebAtom;

// The tree that shows one toolbar (or, in the shared looks, the active one): an item per atom,
// the atom's image as its icon. A click on an atom's text or icon executes it, a right click
// opens its menu, Rename and New Folder ask for a name; while links are dragged over it, it
// scrolls and opens the closed folder under the cursor. Items carry the number of their atom,
// never a pointer: an atom a rebuild deleted while a menu or dialog was open is found again by
// number, or not at all.
class CTbTreeCtrl : public QTreeWidget, public AtomTreeView
{
public:
    // The standard images, the first four of the image list.
    static constexpr std::int32_t AtomImage = 0;
    static constexpr std::int32_t EmptyFolderImage = 1;
    static constexpr std::int32_t OpenFolderImage = 2;
    static constexpr std::int32_t ClosedFolderImage = 3;
    // The drag timers, by what they do.
    static constexpr int ExpandTimer = 10;
    static constexpr int ScrollDownTimer = 15;
    static constexpr int ScrollUpTimer = 20;
    static constexpr int ScrollLeftTimer = 25;
    static constexpr int ScrollRightTimer = 30;

    // `colours` is the control's set (not owned); `flat`: the flat look, whose images carry a
    // state image in front of the icon.
    CTbTreeCtrl(QWidget* parent, const ColourSet* colours, bool flat);
    ~CTbTreeCtrl() override;

    // AtomTreeView
    void Fill(WebToolBar& toolbar, bool was_empty) override;
    const WebToolBar* ShownToolbar() const override { return toolbar; }
    std::int32_t AddResourceImage(int resource) override;
    std::int32_t AddImageFile(const std::string& file_name, long transparent) override;
    void UpdateItem(const WebAtom& atom, int mask) override;
    WebAtom* HitTest(int x, int y) const override;
    WebAtom* GetSelectedAtom() const override;
    void SelectAtom(WebAtom* atom, int code) override;
    void SetDropHighlight(WebAtom* atom) override;
    WebAtom* GetDropHighlight() const override;
    void SetVisible(bool visible) override { setVisible(visible); }
    bool IsVisible() const override { return isVisible(); }
    void DragScrollStep() override;

    // Fills the tree from the toolbar; `rebuild` drops every item first.
    bool FillFromToolbar(WebToolBar* shown, bool rebuild);
    // The atom of an item, found by its number; none for an atom that died.
    static WebAtom* AtomOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOf(const WebAtom& atom) const;
    // Where a click executes the item's atom: its text and the 20 pixels left of it.
    QRect ExecuteRect(const QTreeWidgetItem* item) const;
    const QIcon& Image(std::int32_t index) const;
    std::int32_t ImageCount() const { return static_cast<std::int32_t>(images.size()); }

    // The commands, for the atom the last right click hit.
    void OnCommand(int id);
    WebAtom* GetContextAtom() const;

    // While something is dragged over the tree at `point` (viewport coordinates).
    void OnDragOver(QPoint point, bool left_button_down);
    void OnDragLeave();
    // What the running drag timer does at each of its ticks.
    void DragTimerTick();
    int RunningDragTimer() const { return drag_timer; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The atom's menu at the cursor; the seam that tests replace.
    virtual void ShowAtomMenu(WebAtom& atom, QPoint global);

private:
    bool InsertAtom(WebAtom* parent, WebAtom& atom);
    bool AddAtomSubtree(WebAtom* parent, WebAtom& atom);
    void OnItemExpanded(QTreeWidgetItem* item, bool expanded);
    void OnClick(QPoint point);
    void OnRightClick(QPoint point);
    void AskForName(bool rename);
    int HoverKind(QPoint point) const;
    void StopDragTimer();
    std::int32_t AddImage(const QImage& image);
    void ForgetItems();

    std::vector<QIcon> images;
    QSet<const QTreeWidgetItem*> live_items; // every item this tree made and still holds
    long context_atom = 0;
    QTimer timer;
    int drag_timer = 0;
    QRect hover_rect;
    int hover_ticks = 0;
    QPoint drag_point;
    bool flat_look = false;
    int state_width = 0;
    WebToolBar* toolbar = nullptr;         // not owned
    const ColourSet* colour_set = nullptr; // not owned
};
