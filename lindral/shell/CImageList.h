#pragma once

#include <shell/image/UniqueObject.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

class CBitmap;
class QPainter;

// Flags of CImageList::Create.
inline constexpr unsigned ImageListMask = 0x0001;     // pixels of the mask colour are transparent
inline constexpr unsigned ImageListColorDdb = 0x00FE; // colour as the display has it

// An image list: images of one size, addressed by index from 0. Each image is kept as a QImage
// with alpha; its mask is the alpha channel.
class CImageList : public UniqueObject
{
public:
    // Makes the empty list of images of width x height pixels. `initial` and `grow` only say how
    // much room to reserve. False when the list exists already or the size is empty.
    bool Create(int width, int height, unsigned flags, int initial, int grow);
    bool IsCreated() const { return created; }

    // Adds the bitmap cut into images of the list's width from the left (a bitmap narrower than
    // that gives one image), the part beyond the bitmap transparent. In a list with a mask the
    // pixels of `mask` become transparent. The index of the first new image; -1 when the list
    // does not exist or the bitmap is null.
    int Add(const CBitmap* bitmap, const QColor& mask);
    int GetImageCount() const { return int(images.size()); }
    // The rectangle of image `index` in the strip of the list's images; empty for a bad index.
    QRect GetImageRect(int index) const;
    // Image `index` with its mask as alpha; null for a bad index.
    QImage GetImage(int index) const;
    // Draws image `index` with its mask at `point`; false for a bad index.
    bool Draw(QPainter* painter, int index, const QPoint& point) const;

private:
    bool created = false;
    int image_width = 0;
    int image_height = 0;
    unsigned flags = 0;
    std::vector<QImage> images;
};
