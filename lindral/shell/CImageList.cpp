/*
 * Cuts bitmaps into equal images and draws them by index. Create fixes the image size once, and
 * Add depends on it, both for the cutting and as the divisor of the image count. The mask colour
 * is turned into alpha while adding, so Draw needs no mask of its own.
 */
#include <shell/CImageList.h>

#include <shell/CBitmap.h>

#include <QPainter>

#include <algorithm>

#include <algorithm>

bool CImageList::Create(int width, int height, unsigned new_flags, int initial, int grow)
{
    if (created || width < 1 || height < 1)
        return false;
    created = true;
    image_width = width;
    image_height = height;
    flags = new_flags;
    images.reserve(std::size_t(std::max(initial, 0)));
    return true;
}

int CImageList::Add(const CBitmap* bitmap, const QColor& mask)
{
    if (!created || !bitmap || bitmap->IsNull())
        return -1;
    // One 32-bit format for all sources, so that the rows can be read as QRgb.
    const QImage source = bitmap->GetImage().convertToFormat(QImage::Format_ARGB32);
    // Whole images only: a bitmap 70 wide in a list of width 16 gives 4, and its last 6 columns
    // are dropped.
    const int count = std::max(1, source.width() / image_width);
    const QRgb masked = mask.rgb();
    const int first = int(images.size());
    for (int n = 0; n < count; ++n) {
        QImage image(image_width, image_height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < image_height && y < source.height(); ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image_width && n * image_width + x < source.width(); ++x) {
                const QRgb pixel = from[n * image_width + x];
                // Compares the colour alone; the source pixel's alpha plays no part.
                const bool transparent = (flags & ImageListMask) &&
                                         qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == masked;
                to[x] = transparent ? qRgba(0, 0, 0, 0) : pixel;
            }
        }
        images.push_back(std::move(image));
    }
    return first;
}

QRect CImageList::GetImageRect(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return {};
    // Image 3 of a 16 x 16 list lies at x 48.
    return QRect(index * image_width, 0, image_width, image_height);
}

QImage CImageList::GetImage(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return {};
    return images[std::size_t(index)];
}

bool CImageList::Draw(QPainter* painter, int index, const QPoint& point) const
{
    if (!painter || index < 0 || index >= GetImageCount())
        return false;
    painter->drawImage(point, images[std::size_t(index)]);
    return true;
}
