#pragma once

#include <cstdint>
#include <string>

class WebAtom;
class WebToolBar;

// What a toolbar needs of the tree control that shows it. The control's widget layer implements
// it; the toolbar list owns the views it asks its control for, and a toolbar only points to one.
// Several toolbars may share a view (the shared looks); the view shows the active one.
class AtomTreeView
{
public:
    virtual ~AtomTreeView() = default;

    // Fills the view from the toolbar's tree; `was_empty` tells a first build from a rebuild
    // whose atoms took over the items of the atoms they replaced.
    virtual void Fill(WebToolBar& toolbar, bool was_empty) = 0;
    // The toolbar whose tree the view shows; none before the first Fill.
    virtual const WebToolBar* ShownToolbar() const = 0;
    // Adds an image to the view's image list: the control's own bitmap `resource`, or the
    // server's bitmap file with its transparent colour shown as the background. The index, or -1.
    virtual std::int32_t AddResourceImage(int resource) = 0;
    virtual std::int32_t AddImageFile(const std::string& file_name, long transparent) = 0;
    // Applies an item update (WebToolBar::UpdateImage, DeleteItem, RepointItem) for the atom.
    virtual void UpdateItem(const WebAtom& atom, int mask) = 0;
    // The atom under the point (view coordinates), or none.
    virtual WebAtom* HitTest(int x, int y) const = 0;
    virtual WebAtom* GetSelectedAtom() const = 0;
    // Selects the atom's item (none: nothing selected) the way `code` says (9: the caret item).
    virtual void SelectAtom(WebAtom* atom, int code) = 0;
    virtual void SetDropHighlight(WebAtom* atom) = 0;
    virtual WebAtom* GetDropHighlight() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // One step of scrolling and opening folders while something is dragged over the view.
    virtual void DragScrollStep() = 0;
};
