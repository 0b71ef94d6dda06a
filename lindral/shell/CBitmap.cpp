#include <shell/CBitmap.h>

#include <shell/image/DibBlock.h>

#include <QFile>

#include <cstdint>
#include <cstdio>

QImage DibToImage(const DibBlock& block, const LogicalPalette* index_palette)
{
    if (!block.IsValid())
        return {};
    const BitmapInfoHeader info = block.GetInfo();
    if (info.bit_count <= 8) {
        // The pixel values as they are, with the colours in the image's table: a quarter of
        // the bytes of an RGB image, drawn the same.
        QImage image(info.width, info.height, QImage::Format_Indexed8);
        if (image.isNull() || !DibToIndices(block, image.bits(), std::size_t(image.bytesPerLine())))
            return {};
        std::uint32_t lut[256];
        DibColorLookup(block, index_palette, lut);
        image.setColorTable(QList<QRgb>(lut, lut + (1u << info.bit_count)));
        return image;
    }
    QImage image(info.width, info.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Straight into the image's rows: no copy of a whole bitmap in between.
    if (!DibToArgb(block, index_palette, reinterpret_cast<std::uint32_t*>(image.bits()),
                   std::size_t(image.bytesPerLine()) / sizeof(QRgb)))
        return {};
    return image;
}

bool CBitmap::LoadBitmap(int id)
{
    // Resources are BMP files compiled into the library, read by our own reader like any other.
    QFile file(QStringLiteral(":/lindral/bitmaps/%1.bmp").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    std::FILE* stream = fmemopen(bytes.data(), std::size_t(bytes.size()), "rb");
    if (!stream)
        return false;
    const DibHandle block = ReadBmp(stream);
    std::fclose(stream);
    if (!block)
        return false;
    QImage loaded = DibToImage(*block);
    if (loaded.isNull())
        return false;
    dimension = loaded.size();
    image = std::move(loaded);
    return true;
}

bool CBitmap::Attach(QImage new_image)
{
    if (new_image.isNull())
        return false;
    image = std::move(new_image);
    return true;
}

void CBitmap::DeleteObject()
{
    image = QImage();
    dimension = QSize();
}
