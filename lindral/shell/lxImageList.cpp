/*
 * Both lookups run alike: a remembered index is returned at once, otherwise a bitmap or its
 * default is loaded, added to the list and its index remembered, even when that index is -1.
 */
#include <shell/lxImageList.h>

#include <shell/lxImage.h>

lxImageList::lxImageList() = default;
lxImageList::~lxImageList() = default;

int lxImageList::GetImageIndex(const std::string& file_name, const QColor& mask)
{
    if (const auto found = name_cache.find(file_name); found != name_cache.end())
        return found->second;
    // The raw pointer stays good when the vector grows, because only the owning pointers move.
    lxImage* image = images.emplace_back(std::make_unique<lxImage>()).get();
    if (!image->LoadBitmapFile(file_name, true))
        image->LoadDefaultBitmap(file_name);
    const int index = Add(image, mask);
    name_cache.emplace(file_name, index);
    return index;
}

int lxImageList::GetImageIndex(int resource_id, const QColor& mask)
{
    if (const auto found = id_cache.find(resource_id); found != id_cache.end())
        return found->second;
    lxImage image; // the list keeps its own copy of the pixels
    // This image has no file name, so the default chosen for an empty name is the 16 x 16 one.
    if (!image.LoadBitmap(resource_id))
        image.LoadDefaultBitmap();
    const int index = Add(&image, mask);
    id_cache.emplace(resource_id, index);
    return index;
}

int lxImageList::GetImageWidth() const
{
    return GetImageRect(0).width();
}

int lxImageList::GetImageHeight() const
{
    return GetImageRect(0).height();
}
