/*
 * Keeps a work bar group's shortcuts in two parallel sequences, the element members and the
 * `items` list, and loads their icons into one image list per size. Adding, moving and removing
 * change both sequences together, because indexes from callers are looked up in `items` while the
 * element tree holds the same shortcuts as members. Icon lookup turns names from the target or the
 * active document's settings into bitmap paths, and falls back to default bitmaps when a name is
 * unsuitable.
 */
#include <shell/workbar/CBarFolder.h>

#include <model/core/Attributes.h>
#include <shell/workbar/CBarItem.h>

#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>
#include <shell/CBitmap.h>
#include <shell/lxImageList.h>

#include <platform/Files.h>

#include <QColor>

#include <algorithm>
#include <filesystem>

namespace {

// The mask colour of the bar's bitmaps.
const QColor light_grey(192, 192, 192);

// Names in targets and settings may come from dropped or pasted text: only a name that stays
// inside the folder it is joined to is used as a file name.
bool is_plain_file_name(const std::string& name)
{
    return SafeFileName(name) == name;
}

std::string bitmap_path(const std::string& name, int size_code, const char* kind)
{
    lxFileName file_name(name.c_str(), types::bitmap, size_code);
    lxPlace place(file_name.get_path(), kind);
    return place.get_path();
}

// The icon name the active document's settings give the component; "" for none.
std::string component_icon_name(const std::string& component)
{
    // An empty name, a missing object core and a missing active document all give "", which sends
    // ResolveImage() on to the "application" bitmap.
    if (component.empty() || !ObjectCore::exists())
        return {};
    OC_Document* record = ObjectCore::instance().get_active_document();
    if (!record)
        return {};
    return text_of(record->get_settings(types::gct, {types::pmx, types::component_icons}),
                   sKey(component.c_str()));
}

} // namespace

CBarFolder::CBarFolder() : CBarFolder(cResString(string_ids::Group).get_text()) {}

CBarFolder::CBarFolder(const std::string& text)
    : sElement(types::group), large_list(std::make_unique<lxImageList>()),
      small_list(std::make_unique<lxImageList>())
{
    large_list->Create(32, 32, ImageListColorDdb | ImageListMask, 5, 5);
    small_list->Create(16, 16, ImageListColorDdb | ImageListMask, 5, 5);
    SetLabel(text);
}

CBarFolder::~CBarFolder()
{
    // Each item leaves the members as it dies.
    for (CBarItem* item : items)
        delete item;
    items.clear();
}

void CBarFolder::SetLabel(const std::string& text)
{
    label = text;
    set_attribute(this, keys::label, sValue(text.c_str()));
}

CBarItem* CBarFolder::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? items[std::size_t(index)] : nullptr;
}

int CBarFolder::append(CBarItem* item)
{
    static_cast<void>(insert(item));
    items.push_back(item);
    return GetItemCount() - 1;
}

int CBarFolder::AddItem(sElement* target)
{
    auto* item = new CBarItem(target);
    // The images are resolved before the shortcut is appended, so it joins the folder with both
    // indexes set.
    item->SetLargeImageIndex(ResolveImage(item->GetTarget(), false));
    item->SetSmallImageIndex(ResolveImage(item->GetTarget(), true));
    return append(item);
}

int CBarFolder::AddItemWithDefaultIcon(sElement* target)
{
    auto* item = new CBarItem(target);
    item->SetLargeImageIndex(large_list->GetImageIndex(DefaultBitmap32, light_grey));
    return append(item);
}

// `to` counts positions before the move. With four shortcuts, moving 1 to 3 first takes the item
// out, which shifts the old third one to 2; `to` drops to 2 and the item lands just before it.
// Moving 3 to 1 needs no correction. An index out of range changes nothing.
void CBarFolder::MoveItem(int from, int to)
{
    CBarItem* item = GetItem(from);
    if (!item || to < 0 || to > GetItemCount())
        return;
    items.erase(items.begin() + from);
    static_cast<void>(remove(item));
    if (from < to)
        --to;
    items.insert(items.begin() + to, item);
    static_cast<void>(insert_at(item, to));
}

void CBarFolder::RemoveItem(int index)
{
    CBarItem* item = GetItem(index);
    if (!item)
        return;
    // The shortcut leaves both sequences before it is deleted, so neither holds a dangling
    // pointer.
    items.erase(items.begin() + index);
    static_cast<void>(remove(item));
    delete item;
}

void CBarFolder::sync_in()
{
    sElement::sync_in();
    label = text_of(this, keys::label);
}

int CBarFolder::ResolveImage(const sElement* target, bool small)
{
    lxImageList* list = GetImageList(small);
    const int size_code = small ? 1 : 2;
    const auto default_index = [&] {
        return list->GetImageIndex(small ? DefaultBitmap16 : DefaultBitmap32, light_grey);
    };
    const std::string bitmap = text_of(target, keys::bitmap);
    std::string path;
    if (bitmap == "application") {
        const std::string icon = component_icon_name(text_of(target, keys::component));
        if (!icon.empty()) {
            if (!is_plain_file_name(icon))
                return default_index();
            path = bitmap_path(icon, size_code, keys::component_icons);
            std::error_code error;
            // A component icon whose file is missing, or cannot be queried, clears the path, so
            // the "application" bitmap is tried next. The error_code overload keeps a file system
            // error from throwing.
            if (!path.empty() && !std::filesystem::exists(path, error))
                path.clear();
        }
        if (path.empty())
            path = bitmap_path(bitmap, size_code, keys::bitmap);
    } else {
        // The name is checked before it is joined to a folder, so one that SafeFileName() would
        // alter never reaches bitmap_path().
        if (!is_plain_file_name(bitmap))
            return default_index();
        path = bitmap_path(bitmap, size_code, keys::bitmap);
    }
    if (path.empty())
        return default_index();
    return list->GetImageIndex(path, light_grey);
}
