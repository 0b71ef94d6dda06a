#pragma once

#include <shell/image/UniqueObject.h>

#include <cstdint>
#include <memory>
#include <vector>

// One colour of a logical palette.
struct PaletteEntry
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// A logical palette: what a palette handle stands for. Colours only; nothing on this platform
// realises a palette into a display.
struct LogicalPalette
{
    std::uint16_t version = 0x300;
    std::vector<PaletteEntry> entries;
};

// The owner of a logical palette; null stands for "no palette".
using PaletteHandle = std::unique_ptr<LogicalPalette>;

inline constexpr int MaxPaletteEntries = 256;

// The index of the entry nearest to the colour (least squared distance, the first of equals);
// 0 for an empty palette.
int NearestPaletteIndex(const LogicalPalette& palette, std::uint8_t red, std::uint8_t green,
                        std::uint8_t blue);

// The system's default palette: the 20 static colours.
const LogicalPalette& DefaultPalette();

// A palette object: holds at most one logical palette and deletes it with itself. Standard C++
// only, so that the DIB routines stay free of Qt.
class CPalette : public UniqueObject
{
public:
    // Makes a palette of 1 to 256 entries; false when the object holds one already or the count
    // is out of range.
    bool CreatePalette(const std::vector<PaletteEntry>& entries);
    // Takes `handle` (owned from now on); false, and `handle` is freed, when the object holds a
    // palette already or `handle` is null.
    bool Attach(PaletteHandle handle);
    PaletteHandle Detach();
    void DeleteObject();

    // The palette, or null; owned by this object.
    const LogicalPalette* GetSafeHandle() const { return handle.get(); }
    int GetEntryCount() const { return handle ? int(handle->entries.size()) : 0; }
    // The entry at `index`; black for an index out of range.
    PaletteEntry GetEntry(int index) const;

private:
    PaletteHandle handle; // owned
};
