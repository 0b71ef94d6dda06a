/*
 * Chooses an image file for an element, finds its index in one of the current view's image lists
 * and draws it from there. The element's own bitmap name comes first, then its parent's icon, then
 * its parent's bitmap. The size is taken from the image list, not from the model, so the region
 * can be built only after the lookup.
 */
#include "sBitmapPainter.h"

#include "PainterRegion.h"
#include "ProcessView.h"
#include "sCanvas.h"

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>

#include <QColor>
#include <QPainter>

#include <filesystem>
#include <string>

namespace {

constexpr auto& activity_type_type = interned_word<sType, "activity_type">;

std::string resolve(const std::string& name, const char* file_type, int icon_size,
                    const char* place_kind)
{
    lxFileName file(name.c_str(), file_type, icon_size);
    lxPlace place(file.get_path(), place_kind);
    return place.get_path();
}

// Null when there is no current view; init then leaves an empty size and paint draws nothing.
lxImageList* list_of(int image_size)
{
    ProcessView* view = ProcessView::GetCurrentView();
    if (!view)
        return nullptr;
    return image_size == 32 ? &view->GetLargeImageList() : &view->GetSmallImageList();
}

} // namespace

void sBitmapPainter::init(sElement* from)
{
    if (!from)
        return;
    model = from;
    image_size = 16;
    const std::string name = text_of(from, keys::bitmap);
    const sElement* owner = from->get_parent();
    if (name.empty()) {
        const std::string icon = text_of(owner, keys::component_gif);
        if (icon.empty())
            file_path = resolve(text_of(owner, keys::bitmap), "bitmap", 1, "bitmap");
        else {
            file_path = resolve(icon, "gif_file", 1, "component_icons");
            // Only the extension: a folder may have ".gif" in its name.
            static const std::string gif = ".gif";
            // The length is tested first because the unsigned subtraction would wrap for a shorter
            // path. "a.gif/start.gif" becomes "a.gif/start.bmp".
            if (file_path.size() >= gif.size() &&
                file_path.compare(file_path.size() - gif.size(), gif.size(), gif) == 0)
                file_path.replace(file_path.size() - gif.size(), gif.size(), ".bmp");
        }
    } else if (name == "wfactivestate") {
        file_path = resolve(name, "bitmap", 2, "bitmap");
        image_size = 32;
    } else
        file_path = resolve(name, "bitmap", 1, "bitmap");

    std::error_code ec;
    // With an error code exists does not throw; a path that cannot be checked counts as absent and
    // gets the "application" image too.
    if (from->is_of_type(activity_type_type()) && !std::filesystem::exists(file_path, ec))
        file_path = resolve("application", "bitmap", 1, "bitmap");

    // Reset before the lookup, so a repeated init without a view keeps nothing of the earlier
    // image.
    image_index = -1;
    width = height = 0;
    if (lxImageList* list = list_of(image_size)) {
        image_index = list->GetImageIndex(file_path, QColor(192, 192, 192));
        width = list->GetImageWidth();
        height = list->GetImageHeight();
    }
    set_position(from);
    set_region(painter_region::rectangle(x, y, (long long)x + width, (long long)y + height));
}

void sBitmapPainter::paint(sCanvas& canvas)
{
    if (lxImageList* list = list_of(image_size); list && image_index >= 0)
        list->Draw(canvas.get_dc(), image_index, QPoint(x, y));
}
