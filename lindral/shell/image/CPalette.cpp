/*
 * Searches palettes for the nearest colour and manages the single palette a CPalette may hold. The
 * object goes between empty and holding: CreatePalette and Attach fill an empty one, Detach and
 * DeleteObject empty it again, and a full one refuses a second palette until then.
 */
#include <shell/image/CPalette.h>

int NearestPaletteIndex(const LogicalPalette& palette, std::uint8_t red, std::uint8_t green,
                        std::uint8_t blue)
{
    int best = 0;
    // A negative distance marks that no entry has been compared yet. The squares add up to at most
    // 3 x 255 x 255 = 195075, which fits a long.
    long best_distance = -1;
    for (int i = 0; i < int(palette.entries.size()); ++i) {
        const PaletteEntry& entry = palette.entries[i];
        const long dr = long(entry.red) - red;
        const long dg = long(entry.green) - green;
        const long db = long(entry.blue) - blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
            // An exact match cannot be beaten.
            if (distance == 0)
                break;
        }
    }
    return best;
}

const LogicalPalette& DefaultPalette()
{
    static const LogicalPalette palette{
        0x300,
        {
            {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
            {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
            {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
            {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
            {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
        }};
    return palette;
}

bool CPalette::CreatePalette(const std::vector<PaletteEntry>& entries)
{
    if (handle || entries.empty() || entries.size() > std::size_t(MaxPaletteEntries))
        return false;
    handle = std::make_unique<LogicalPalette>();
    handle->entries = entries;
    return true;
}

bool CPalette::Attach(PaletteHandle palette)
{
    if (handle || !palette)
        return false;
    handle = std::move(palette);
    return true;
}

PaletteHandle CPalette::Detach()
{
    // The move leaves the handle null, so the object can take another palette.
    return std::move(handle);
}

void CPalette::DeleteObject()
{
    handle.reset();
}

PaletteEntry CPalette::GetEntry(int index) const
{
    if (!handle || index < 0 || index >= int(handle->entries.size()))
        return {};
    return handle->entries[index];
}
