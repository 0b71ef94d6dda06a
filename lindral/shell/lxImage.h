#pragma once

#include <shell/CBitmap.h>
#include <shell/image/DibBlock.h>

#include <cstdint>
#include <string>

class CPalette;
class QPainter;

// The one application palette of the process. It holds the colours of the bitmap file
// "lxPalette" of the "bitmap" place once the first lxImage has been made, and no palette when
// that file could not be loaded. Nothing realises it: on this platform it only decides which
// colours loaded bitmaps are brought onto. UI thread only.
CPalette& GetApplicationPalette();

// A bitmap loaded from a BMP (or DIB) file or a bitmap resource, brought onto the application
// palette. Holds a device bitmap (the CBitmap's image) and, apart from it, a DIB section whose
// pixel memory the caller may change before drawing it.
class lxImage : public CBitmap
{
public:
    // The first lxImage of the process loads the application palette (once, even when that
    // fails).
    lxImage();
    ~lxImage() override = default;

    // Loads the BMP file at `path` (it must start with a BMP file header) as the device bitmap.
    // With `remap` an indexed bitmap is first brought onto the application palette; without, its
    // colour table becomes the application palette. False when the file cannot be opened or is
    // refused; the bitmap held stays.
    bool LoadBitmapFile(const std::string& path, bool remap = true);
    // The default bitmap of the size `name` asks for: the 32 x 32 one when its file name (less
    // every ".bmp") contains "32", else the 16 x 16 one. An empty name stands for the file name.
    bool LoadDefaultBitmap(const std::string& name = {});
    // Loads the DIB section from `path`, or from the file of the same name ending in ".dib"
    // instead of ".bmp" when there is one. `bits`, when given, receives the address of the
    // section's pixel data (rows bottom-up; valid while the image lives). Succeeds at once, and
    // leaves `bits` alone, when the image holds a section already.
    bool LoadDibSection(const std::string& path, std::uint8_t** bits = nullptr);
    // Draws the DIB section, whole and unscaled, with its top-left corner at (x, y); false
    // without a section.
    bool DrawDibSection(QPainter* painter, int x, int y) const;

    // The DIB section's size when there is one, else the size the last bitmap loaded recorded.
    int GetWidth() const;
    int GetHeight() const;
    // The file last loaded or asked for.
    const std::string& GetFileName() const { return file_name; }

    // Loads the application palette unless that was attempted before.
    static void LoadApplicationPalette();

private:
    std::string file_name;
    DibHandle dib_section; // owned; null until LoadDibSection
};
