/*
 * Keeps a folder's child atoms in order and owns them, and carries work down the tree they form. A
 * flat list of atoms becomes a tree in AttachToTree, where each folder takes as many direct
 * children as its record announces. Mode changes, searches and notifications then run recursively
 * from a folder to its children. Places in the child array can be null, so the walks test each
 * one.
 */
#include "WebFolder.h"

#include "UrlHelpers.h"
#include "WebAtomFactory.h"
#include "WebToolBar.h"


#include <platform/AsciiText.h>

#include <memory>

WebFolder::WebFolder()
{
    AddFlags(OffersCreateFolder);
}

WebFolder::~WebFolder()
{
    // During destruction this call reaches WebFolder's own version, even for a derived folder.
    DeleteChildren();
}

bool WebFolder::InitFromRecord(const AtomRecord& record)
{
    const bool filled = WebAtom::InitFromRecord(record);
    std::string open;
    if (GetQueryParam(GetParameters(), "OPEN", open) && ascii_equal_ignoring_case(open, "NO"))
        AddFlags(OpensNoPage);
    return filled;
}

// Both marks are read before the rewrite below. With OPEN=NO and PORTAL_EDITOR=RCLICK the first
// call returns true and leaves PORTAL_EDITOR=YES; the next call finds only YES and returns false.
bool WebFolder::PrepareExecute()
{
    const std::string& parameters = GetParameters();
    const bool editor = parameters.find("PORTAL_EDITOR=YES") != std::string::npos;
    const bool right_click = parameters.find("PORTAL_EDITOR=RCLICK") != std::string::npos;
    if (right_click)
        SetQueryParam(GetParameters(), "PORTAL_EDITOR", "YES");
    if (!HasFlags(OpensNoPage))
        return true;
    return right_click && !editor;
}

bool WebFolder::Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager)
{
    if (!PrepareExecute())
        return true;
    return WebAtom::Execute(url, rest, mode, manager);
}

// All levels share one position. For the list A, B, C, D, where A announces two children and B
// one, A takes B, B takes C, and A goes on with D. A null entry or the end of the list stops the
// folder early.
bool WebFolder::AttachToTree(WebFolder& parent_folder, const std::vector<WebAtom*>& atoms,
                             std::size_t& position)
{
    WebAtom::AttachToTree(parent_folder, atoms, position);
    for (int i = 0; i < GetRecordChildCount() && position < atoms.size(); ++i) {
        WebAtom* child = atoms[position];
        if (child == nullptr)
            break;
        child->AttachToTree(*this, atoms, position);
    }
    return true;
}

WebAtom* WebFolder::GetChild(std::size_t index) const
{
    return index < children.size() ? children[index] : nullptr;
}

void WebFolder::ApplyActiveMode(std::int16_t mode)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        WebAtom* child = children[i];
        if (child == nullptr)
            continue;
        child->ApplyActiveMode(mode);
        std::unique_ptr<WebAtom> replacement;
        bool converted = false;
        if (mode == 1 && child->HasFlags(IntegratedMode) && child->GetType() != 40) {
            replacement.reset(WebAtomFactory().CreateAtom(40));
            converted = replacement->CopyFrom(*child);
        } else if (mode == 0 && child->HasFlags(StandardMode) && child->GetType() != 10) {
            replacement.reset(WebAtomFactory().CreateAtom(10));
            converted = child->ConvertTo(10, *replacement);
        }
        // A failed conversion keeps the old child; the unused replacement dies with its
        // unique_ptr.
        if (!converted)
            continue;
        WebAtom* now = replacement.release();
        // Whoever holds the old atom's number (an image on its way, the toolbar's current atom)
        // reaches its replacement, never the deleted atom.
        now->TakeNumberOf(*child);
        SetChild(i, now);
        delete child;
        if (WebToolBar* toolbar = now->GetToolbar())
            toolbar->UpdateAtomItem(*now, WebToolBar::RepointItem);
    }
}

void WebFolder::CopyImageFrom(const WebAtom& other)
{
    WebAtom::CopyImageFrom(other);
    if (const auto* folder = dynamic_cast<const WebFolder*>(&other)) {
        open_image = folder->open_image;
        closed_image = folder->closed_image;
    }
}

// A match result of 0 means found, as with a comparison, and the first hit ends the search.
WebAtom* WebFolder::Find(const void* key, MatchFunction match)
{
    if (match(*this, key) == 0)
        return this;
    for (WebAtom* child : children)
        if (child)
            if (WebAtom* found = child->Find(key, match))
                return found;
    return nullptr;
}

// The answer 2 ends the walk at once, so later siblings hear nothing. Other answers of the
// children are dropped in favour of the folder's own.
std::int16_t WebFolder::Notify(int kind, const void* data)
{
    const std::int16_t own = WebAtom::Notify(kind, data);
    if (own == 2)
        return 2;
    for (WebAtom* child : children)
        if (child && child->Notify(kind, data) == 2)
            return 2;
    return own;
}

void WebFolder::AddChild(WebAtom* atom)
{
    children.push_back(atom);
    atom->SetParent(this);
}

void WebFolder::SetChildCount(std::size_t count)
{
    children.resize(count, nullptr);
}

void WebFolder::SetChild(std::size_t index, WebAtom* atom)
{
    if (index < children.size())
        children[index] = atom;
}

void WebFolder::DeleteChildren()
{
    // Emptied first: the toolbar's hooks may walk the tree while its atoms go.
    std::vector<WebAtom*> doomed;
    doomed.swap(children);
    for (WebAtom* child : doomed) {
        if (child == nullptr)
            continue;
        // Called while the child is still whole, so that an override of DeleteChildren in a
        // derived folder runs; its destructor could no longer reach it.
        if (auto* folder = dynamic_cast<WebFolder*>(child))
            folder->DeleteChildren();
        delete child;
    }
}

WebTopFolder::WebTopFolder()
{
    RemoveFlags(OffersCreateFolder);
}
