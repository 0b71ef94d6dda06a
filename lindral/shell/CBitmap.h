#pragma once

#include <shell/image/UniqueObject.h>

#include <QImage>
#include <QSize>

class DibBlock;
struct LogicalPalette;

// A bitmap object: holds at most one device bitmap, a QImage, and deletes it with itself.
class CBitmap : public UniqueObject
{
public:
    // Loads the program's bitmap resource `id` in place of the bitmap held; false when there is
    // no such resource or it cannot be read (the bitmap held stays).
    bool LoadBitmap(int id);
    // Holds `image` from now on in place of the bitmap held; false for a null image.
    bool Attach(QImage image);
    void DeleteObject();

    bool IsNull() const { return image.isNull(); }
    const QImage& GetImage() const { return image; }
    // The dimension recorded with the bitmap (by the loaders); none unless one was set.
    QSize GetBitmapDimension() const { return dimension; }
    void SetBitmapDimension(int width, int height) { dimension = QSize(width, height); }

protected:
    QImage image; // the device bitmap; null when there is none
    QSize dimension;
};

// The DIB as an opaque image of DibToArgb's colours: for 8 bits or fewer an indexed image of the
// pixel values with the colours in its table, else an RGB image. With `index_palette` the DIB's
// colour table holds indices into it. Null when the block is not valid.
QImage DibToImage(const DibBlock& block, const LogicalPalette* index_palette = nullptr);

// The program's bitmap resources by id, compiled in.
inline constexpr int DefaultBitmap16 = 1038; // 16 x 16 pixels, 8 bits
inline constexpr int DefaultBitmap32 = 1039; // 32 x 32 pixels, 8 bits
