#pragma once
// Images the diagram tests paint into and the pixel questions they ask of them.

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace paint_fixture {

inline QColor paper()
{
    return QColor(255, 255, 217);
}

inline QImage make_image(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(paper());
    return image;
}

inline QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Counts the pixels inside `box` (clipped to the image) for which `pred` holds.
inline int count_if(const QImage& image, const QRect& box, const std::function<bool(QColor)>& pred)
{
    int n = 0;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(image.pixelColor(x, y)))
                ++n;
    return n;
}

inline int count_colour(const QImage& image, const QRect& box, const QColor& c)
{
    return count_if(image, box, [&](QColor p) { return p == c; });
}

// The bounding box of the pixels that are not paper; null when there are none.
inline QRect ink_box(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != paper())
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace paint_fixture
