#pragma once

#include "WebAtom.h"

#include <vector>

// An atom that owns an ordered list of child atoms. A toolbar definition lists the atoms in tree
// order, each folder followed by its subtree and telling how many direct children it has; the
// folders rebuild the tree from that flat list.
class WebFolder : public WebAtom
{
public:
    WebFolder();
    ~WebFolder() override;

    bool InitFromRecord(const AtomRecord& record) override;
    bool AcceptsDrop() const override { return !HasFlags(OpensNoPage); }
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
    bool IsFolder() const override { return true; }
    bool AttachToTree(WebFolder& parent, const std::vector<WebAtom*>& atoms,
                      std::size_t& position) override;
    std::size_t GetChildCount() const override { return children.size(); }
    WebAtom* GetChild(std::size_t index) const override;
    // Passes the mode down and, in the integrated and standard modes, replaces the children that
    // ask for it by converted atoms, which take their places, numbers and tree items.
    void ApplyActiveMode(std::int16_t mode) override;
    void CopyImageFrom(const WebAtom& other) override;
    // Pre-order: the folder before its children.
    WebAtom* Find(const void* key, MatchFunction match) override;
    std::int16_t Notify(int kind, const void* data) override;
    // The folder menu: preferences, new folder, rename and the new component sub-menu.
    bool BuildContextMenu(AtomMenu& menu) const override;
    // Only "&Web Component" does something: it opens the folder's administration page.
    void OnMenuCommand(int id) override;

    virtual void AddChild(WebAtom* atom);
    // Resizes the child array; places cut off are dropped without deleting their atoms.
    virtual void SetChildCount(std::size_t count);
    // The atom that was at the index is not deleted.
    virtual void SetChild(std::size_t index, WebAtom* atom);
    virtual void DeleteChildren();

    std::int32_t GetOpenImage() const { return open_image; }
    void SetOpenImage(std::int32_t index) { open_image = index; }
    std::int32_t GetClosedImage() const { return closed_image; }
    void SetClosedImage(std::int32_t index) { closed_image = index; }

protected:
    // Whether a click opens a page, and what the folder's parameters make of it (the right-click
    // editor mark turns into the plain editor mark, which stays).
    bool PrepareExecute();

private:
    std::vector<WebAtom*> children; // owned
    std::int32_t open_image = 0;
    std::int32_t closed_image = 0;
};

// The first level under a toolbar, and the base of the toolbar itself: it sends nothing when
// clicked and shows the tree's folder images.
class WebTopFolder : public WebFolder
{
public:
    WebTopFolder();

    bool Execute(const char*, const char*, std::int8_t, IDispatch*) override { return true; }
    void RequestImage() override {}
};
