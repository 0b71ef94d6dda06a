/*
 * Moves an image between a BMP file and memory, changing the meaning of the DIB's colour table on
 * the way: real colours in the file, 16-bit palette indices in memory.
 */
#include <shell/image/CImageBMP.h>

bool CImageBMP::Read(const std::string& new_path)
{
    if (!new_path.empty())
        path = new_path;
    DibHandle block = ReadBmpFile(path);
    if (!block)
        return false;
    // The colours must be taken out before FillColorTable below overwrites the table with indices.
    PaletteHandle colours = PaletteFromColorTable(block.get(), 0);
    palette.reset();
    AdoptDib(std::move(block));
    color_type = depth <= 8 ? ImageColorIndexed : ImageColorTrue;
    if (colours) {
        palette = std::make_unique<CImagePalette>();
        palette->Attach(std::move(colours));
        FillColorTable(dib.get(), palette->GetSafeHandle(), DibPalColors);
        color_type = ImageColorPalette;
    }
    return true;
}

bool CImageBMP::Write(const std::string& new_path)
{
    if (!new_path.empty())
        path = new_path;
    if (!dib)
        return false;
    // Without a palette the table holds colours already and goes out as it stands.
    if (!palette)
        return WriteBmpFile(path, *dib);
    FillColorTable(dib.get(), palette->GetSafeHandle(), DibRgbColors);
    const bool written = WriteBmpFile(path, *dib);
    // The indices come back even after a failed write, so the image stays usable.
    FillColorTable(dib.get(), palette->GetSafeHandle(), DibPalColors);
    return written;
}
