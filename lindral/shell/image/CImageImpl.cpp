/*
 * Keeps an image's DIB, palette and cached sizes in step. Create, AdoptDib and TakeOver replace
 * the DIB and set `bits` along with it, since that pointer leads into the block and would dangle
 * otherwise; SetPalette replaces the palette and turns the colour table into indices.
 */
#include <shell/image/CImageImpl.h>

#include <vector>

bool CImageImpl::Inside(int x, int y) const
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

void CImageImpl::Create(int new_width, int new_height, int new_depth, int new_color_type)
{
    width = new_width;
    height = new_height;
    depth = new_depth;
    color_type = new_color_type >= 0 ? new_color_type
                                     : (new_depth <= 8 ? ImageColorIndexed : ImageColorTrue);
    palette.reset();
    dib = AllocateDib(depth, width, height);
    bits = dib ? dib->Bits() : nullptr;
    eff_width = width > 0 && depth > 0 ? int(DibRowBytes(width, depth)) : 0;
}

bool CImageImpl::Read(const std::string&)
{
    return false;
}

bool CImageImpl::Write(const std::string&)
{
    return false;
}

bool CImageImpl::SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green,
                            const std::uint8_t* blue)
{
    if (!dib || !red || count < 1 || count > MaxPaletteEntries)
        return false;
    if (!green)
        green = red;
    if (!blue)
        blue = green;
    std::vector<PaletteEntry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[i] = {red[i], green[i], blue[i], 0};
    // The new palette is finished before the old one goes, so a failure leaves the image
    // unchanged.
    auto made = std::make_unique<CImagePalette>();
    if (!made->CreatePalette(entries))
        return false;
    palette = std::move(made);
    // Both low bits are set, so indexed (0) and true colour (2) each become 3.
    color_type |= ImageColorPalette;
    FillColorTable(dib.get(), palette->GetSafeHandle(), DibPalColors);
    return true;
}

void CImageImpl::TakeOver(CImageImpl& other)
{
    // Taking over itself would clear `bits` below while the DIB stayed.
    if (&other == this)
        return;
    dib = std::move(other.dib);
    palette = std::move(other.palette);
    transparent_index = other.transparent_index;
    // The pointer stays good after the move, since the block itself does not change its place.
    bits = other.bits;
    width = other.width;
    height = other.height;
    depth = other.depth;
    color_type = other.color_type;
    eff_width = other.eff_width;
    other.bits = nullptr;
    other.transparent_index = -1;
}

void CImageImpl::AdoptDib(DibHandle block)
{
    dib = std::move(block);
    if (!dib) {
        bits = nullptr;
        return;
    }
    const BitmapInfoHeader info = dib->GetInfo();
    width = info.width;
    height = info.height;
    depth = info.bit_count;
    eff_width = int(DibRowBytes(width, depth));
    bits = dib->Bits();
}
