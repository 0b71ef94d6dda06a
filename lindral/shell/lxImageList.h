#pragma once

#include <shell/CImageList.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class lxImage;

// An image list that loads each bitmap once: by file name (names compared exactly, case
// included) or by bitmap resource id, remembering the index it gave. The owner creates the list
// (image size, flags) before asking for images. A file that cannot be loaded gets the default
// bitmap of its size, cached under its name like any other; cached answers stay for the life of
// the list, even when the file changes.
class lxImageList : public CImageList
{
public:
    lxImageList();
    ~lxImageList() override;

    // The index of the bitmap file, loaded (onto the application palette) and added with `mask`
    // as its transparent colour on first use; -1 when the list does not take it.
    int GetImageIndex(const std::string& file_name, const QColor& mask);
    // The same for a bitmap resource; a resource that cannot be loaded gives the 16 x 16 default.
    int GetImageIndex(int resource_id, const QColor& mask);
    // The size of the list's images; defined while the list holds one (0 before).
    int GetImageWidth() const;
    int GetImageHeight() const;

private:
    std::map<std::string, int> name_cache;
    std::map<int, int> id_cache;
    std::vector<std::unique_ptr<lxImage>> images; // owned: the images the list loaded by name
};
