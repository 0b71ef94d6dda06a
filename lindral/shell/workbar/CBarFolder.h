#pragma once

#include <kesto/sElement.h>

#include <memory>
#include <string>
#include <vector>

class CBarItem;
class lxImageList;

// A folder of the work bar: an element of type "group" whose members are its shortcuts, in
// display order, with one image list per icon size (32 and 16 pixels) that the shortcuts' icons
// are loaded into. The shortcuts are element members and are listed again in `items`, in the same
// order; the folder deletes them. UI thread only.
class CBarFolder : public sElement
{
public:
    // Labelled "Group" from the string table.
    CBarFolder();
    explicit CBarFolder(const std::string& label);
    CBarFolder(const CBarFolder&) = delete;
    CBarFolder& operator=(const CBarFolder&) = delete;
    ~CBarFolder() override;

    // The label and the "label" attribute.
    void SetLabel(const std::string& text);
    const std::string& GetLabel() const { return label; }

    int GetItemCount() const { return int(items.size()); }
    // The shortcut at `index`; null out of range.
    CBarItem* GetItem(int index) const;
    lxImageList* GetImageList(bool small) const
    {
        return small ? small_list.get() : large_list.get();
    }

    // Appends a shortcut for the target (owned by the shortcut from now on) with its large and
    // small icons resolved; the index of the new shortcut.
    int AddItem(sElement* target);
    // The same with the large default program bitmap and no small image: for program files,
    // which draw the shell's icons.
    int AddItemWithDefaultIcon(sElement* target);
    // Moves the shortcut at `from` to stand before the one now at `to` (`to` may be the count).
    void MoveItem(int from, int to);
    // Deletes the shortcut at `index`.
    void RemoveItem(int index);

    // The label follows the "label" attribute read in.
    void sync_in() override;

    // The index in the list of that size of the target's icon: the bitmap its "bitmap" names in
    // the bitmap place; for "application", the icon the active document's settings list for its
    // "component" in the component icon place, else the "application" bitmap. A name that is not a
    // plain file name, like a missing file, gives the default bitmap of the size.
    int ResolveImage(const sElement* target, bool small);

private:
    int append(CBarItem* item);

    std::string label;
    std::unique_ptr<lxImageList> large_list; // 32 x 32 pixels
    std::unique_ptr<lxImageList> small_list; // 16 x 16 pixels
    std::vector<CBarItem*> items;            // owned through the element members, in order
};
