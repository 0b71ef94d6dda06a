/*
 * Moves pixels between GIF files and the 8-bit DIB of the base class. Read decodes the whole file
 * first and touches the DIB only when there is an image to store; Write collects a colour table
 * and hands the codec a view of the DIB's own rows. GIF rows run from the top and DIB rows from
 * the bottom, so both directions flip them. Each leaves its outcome in `status`.
 */
#include <shell/CImageGIF.h>

#include <platform/Prompt.h>

#include <QApplication>

#include <array>
#include <cstring>

namespace {

void show_message(GifStatus status)
{
    // Only a widget application can show the Qt dialog; elsewhere the result alone tells.
    if (!prompt_presenter().get() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static_cast<void>(
        Prompt::Message(QApplication::applicationDisplayName().toStdString(), GifStatusText(status))
            .DoModal());
}

} // namespace

bool CImageGIF::Read(const std::string& new_path)
{
    if (!new_path.empty())
        path = new_path;
    GifReadResult read = ReadGifFile(path);
    status = read.status;
    const GifImage& image = read.image;
    // Files that are no GIF leave the image alone; so do GIFs refused before their image.
    if (image.width == 0)
        return false;

    // Always 8 bits, one byte a pixel, so the rows below can be copied whole; a row takes
    // eff_width bytes in the DIB but only width in the GIF.
    Create(image.width, image.height, 8);
    if (!HasDib()) {
        status = GifStatus::no_memory;
        return false;
    }
    // The DIB's rows run bottom-up.
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + std::size_t(height - 1 - y) * std::size_t(eff_width),
                    image.pixels.data() + std::size_t(y) * std::size_t(width), std::size_t(width));
    transparent_index = image.transparent_index;
    if (image.color_count > 0) {
        std::array<std::uint8_t, 256> red{}, green{}, blue{};
        for (int i = 0; i < image.color_count; ++i) {
            red[i] = image.palette[i].red;
            green[i] = image.palette[i].green;
            blue[i] = image.palette[i].blue;
        }
        SetPalette(image.color_count, red.data(), green.data(), blue.data());
    }
    // Can be false with the DIB filled, when the file broke off after its image had begun.
    return read.ok();
}

bool CImageGIF::Write(const std::string& new_path)
{
    if (!new_path.empty())
        path = new_path;
    if (depth > 8) {
        status = GifStatus::bad_depth;
        show_message(status);
        return false;
    }
    // Fails without a message, unlike the depth test above.
    if (!dib || !bits) {
        status = GifStatus::bad_dimensions;
        return false;
    }

    // The palette's colours; an image without one shows the colours of its DIB's table.
    std::array<GifColor, 256> colours{};
    int count = 0;
    if (palette) {
        count = std::min(palette->GetEntryCount(), 256);
        for (int i = 0; i < count; ++i) {
            PaletteEntry entry = palette->GetEntry(i);
            colours[i] = {entry.red, entry.green, entry.blue};
        }
    } else {
        count = int(std::min<std::uint32_t>(DibColorCount(dib->GetInfo()), 256));
        // Table entries are four bytes in the order blue, green, red, reserved, hence the offsets
        // 2, 1, 0.
        const std::uint8_t* table = dib->ColorTable();
        for (int i = 0; i < count; ++i)
            colours[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    }

    // Starts at the last row in memory, the top of the picture, and steps backwards: with height 3
    // and eff_width 8 the rows begin at 16, 8 and 0.
    const GifPixelView pixels{bits + std::size_t(height - 1) * std::size_t(eff_width),
                              -std::ptrdiff_t(eff_width), width, height, depth};
    status = WriteGifFile(path, pixels, colours, count);
    switch (status) {
    case GifStatus::ok:
        return true;
    case GifStatus::bad_depth:
    case GifStatus::cannot_create:
    case GifStatus::write_error:
        show_message(status);
        return false;
    default:
        return false;
    }
}
