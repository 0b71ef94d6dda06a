/*
 * Loads bitmaps from resources and files and paints them into 16-bit rectangles. DrawBitmap and
 * TransparentBlit both work on the ARGB32 copy that `stretched` makes, so the caller's bitmap is
 * never changed; MakeImageBitmap chooses between them by whether a transparent colour is given.
 * LoadBmpFile checks the raw bytes with bmp_fits before Qt decodes them, then completes the colour
 * table of indexed images.
 */
#include "DrawingHelpers.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Swaps the byte order of red and blue: 0xFF8000 has red 0x00, green 0x80 and blue 0xFF, and
// becomes the opaque QRgb 0xFF0080FF.
QRgb to_rgb(long colour)
{
    return qRgb(static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
                static_cast<int>((colour >> 16) & 0xff));
}

QRect to_rect(const Rect16& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// Converting to ARGB32 first gives one 32-bit QRgb per pixel, which TransparentBlit relies on when
// it casts scan lines. The fast transformation only repeats or drops pixels, so no mixed colours
// arise that would miss the transparent colour.
QImage stretched(const QImage& bitmap, const Rect16& destination)
{
    const QSize size(destination.width(), destination.height());
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

// Little-endian, built from the highest byte down: 36 00 00 00 gives 54. Neither reader checks its
// range; bmp_fits has to establish that the bytes exist.
std::uint32_t read32(const QByteArray& data, int at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

std::uint16_t read16(const QByteArray& data, int at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[at]) |
                                      static_cast<std::uint8_t>(data[at + 1]) << 8);
}

// The file header's offset and the information header's sizes must lie within the file, and an
// uncompressed image's rows must be there whole: the decoder is given nothing it would have to
// trust.
bool bmp_fits(const QByteArray& data)
{
    constexpr int file_header = 14;
    // At least 26 bytes, which covers the fixed reads below and all fields of the 12-byte header.
    if (data.size() < file_header + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint32_t offset = read32(data, 10);
    const std::uint32_t info_size = read32(data, file_header);
    // The order matters: once the offset is known to be at least 26, `offset - file_header` cannot
    // wrap below zero. With offset 54, an information header of up to 40 bytes fits.
    if (offset > static_cast<std::uint32_t>(data.size()) || offset < file_header + 12u ||
        info_size < 12 || info_size > offset - file_header)
        return false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (info_size == 12) {
        width = read16(data, file_header + 4);
        height = read16(data, file_header + 6);
        bits = read16(data, file_header + 10);
    } else {
        // The compression field ends 20 bytes into the header, so a size from 13 to 39 is refused
        // before the longer layout is read.
        if (info_size < 40)
            return false;
        width = static_cast<std::int32_t>(read32(data, file_header + 4));
        height = static_cast<std::int32_t>(read32(data, file_header + 8));
        bits = read16(data, file_header + 14);
        compression = read32(data, file_header + 16);
    }
    // A negative height marks rows stored from the top down. In 64 bits even the lowest 32-bit
    // value can be negated.
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > bmp_side_limit || height > bmp_side_limit)
        return false;
    if (compression == 0 || compression == 3) {
        // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, rounded up to
        // 8 units, or 32 bytes.
        const std::int64_t stride = (width * bits + 31) / 32 * 4;
        if (stride * height > data.size() - static_cast<std::int64_t>(offset))
            return false;
    }
    return true;
}

} // namespace

QImage LoadModuleBitmap(std::uint16_t id)
{
    // Read as BMP outright: guessing the format would load every image format plug-in to ask it.
    QImageReader reader(QStringLiteral(":/sitewalker/bitmaps/%1.bmp").arg(id), "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void GetBitmapRect(const QImage& bitmap, Rect16& out)
{
    out.top = 0;
    out.left = 0;
    out.bottom = static_cast<std::int16_t>(bitmap.height());
    out.right = static_cast<std::int16_t>(bitmap.width());
}

void SetRect16(Rect16& out, int left, int top, int right, int bottom)
{
    out.left = static_cast<std::int16_t>(left);
    out.top = static_cast<std::int16_t>(top);
    out.right = static_cast<std::int16_t>(right);
    out.bottom = static_cast<std::int16_t>(bottom);
}

void Rect16ToRect(const Rect16* rect, QRect& out)
{
    if (rect)
        out = to_rect(*rect);
}

void DrawBitmap(QPainter* dc, const QImage& bitmap, const Rect16& destination)
{
    if (!dc || bitmap.isNull() || destination.width() <= 0 || destination.height() <= 0)
        return;
    const QPainter::CompositionMode mode = dc->compositionMode();
    // Source mode replaces the destination, alpha included, instead of blending. The painter
    // belongs to the caller, so its mode is put back afterwards.
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    dc->drawImage(to_rect(destination), stretched(bitmap, destination));
    dc->setCompositionMode(mode);
}

int TransparentBlit(QPainter& dc, const QImage& bitmap, const Rect16& destination, long transparent)
{
    if (bitmap.isNull() || destination.width() <= 0 || destination.height() <= 0)
        return 0;
    QImage image = stretched(bitmap, destination);
    const QRgb key = to_rgb(transparent) & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Alpha is left out of the comparison. With red (0x0000FF) as the transparent colour,
        // 0xFFFF0000 becomes 0, while 0x80102030 becomes the opaque 0xFF102030.
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & RGB_MASK) == key ? 0 : line[x] | 0xff000000u;
    }
    const QPainter::CompositionMode mode = dc.compositionMode();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.drawImage(to_rect(destination), image);
    dc.setCompositionMode(mode);
    return 0;
}

bool MakeImageBitmap(const QImage& source, QImage& out, const Rect16* rect, long background,
                     long transparent)
{
    // `out` is emptied before `source` is looked at, so the two must not be the same object.
    out = QImage();
    if (source.isNull())
        return false;
    Rect16 area;
    // Only the size of `rect` counts: one from left 10 to right 26 gives an area from 0 to 16.
    if (rect)
        SetRect16(area, 0, 0, rect->width(), rect->height());
    else
        GetBitmapRect(source, area);
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    out = QImage(area.width(), area.height(), QImage::Format_ARGB32);
    out.fill(background == no_colour ? Qt::transparent : QColor::fromRgb(to_rgb(background)));
    QPainter painter(&out);
    if (transparent != no_colour)
        TransparentBlit(painter, source, area, transparent);
    else
        DrawBitmap(&painter, source, area);
    return true;
}

QImage ConcatBitmaps(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return {};
    // The height of `a` rules: a higher `b` is cut off at the bottom, and below a lower one the
    // pixels stay transparent.
    QImage joined(a.width() + b.width(), a.height(), QImage::Format_ARGB32);
    joined.fill(Qt::transparent);
    QPainter painter(&joined);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, a);
    painter.drawImage(a.width(), 0, b);
    return joined;
}

QImage LoadBmpFile(const std::string& path)
{
    QFile file(QString::fromUtf8(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (!bmp_fits(data))
        return {};
    QImage image = QImage::fromData(data, "BMP");
    // Qt's reader can leave pixels with an index beyond the file's colour table (a run-length
    // picture whose runs end early leaves the rest as it found the memory), and drawing reads the
    // table at every pixel's index: the table is filled out, in black, to every index a pixel can
    // hold.
    const bool indexed = image.format() == QImage::Format_Indexed8 ||
                         image.format() == QImage::Format_Mono ||
                         image.format() == QImage::Format_MonoLSB;
    // An 8-bit image needs 256 entries and a 1-bit image 2, so a table of 16 colours in an 8-bit
    // image gains 240 black ones.
    if (indexed && image.colorCount() < (1 << image.depth())) {
        QList<QRgb> table = image.colorTable();
        table.resize(qsizetype(1) << image.depth(), qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

bool ReadFileToBuffer(const std::string& path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Lets the contents be read as a C string. The size is thus the file's length plus one, and an
    // empty file gives a single zero byte.
    out.push_back('\0');
    return true;
}
