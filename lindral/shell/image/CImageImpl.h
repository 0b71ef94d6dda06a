#pragma once

#include <shell/image/UniqueObject.h>

#include <shell/image/CPalette.h>
#include <shell/image/DibBlock.h>

#include <cstdint>
#include <memory>
#include <string>

// The palette of one image; deleted with the image.
class CImagePalette : public CPalette
{
};

// Colour types of an image.
inline constexpr int ImageColorIndexed = 0; // up to 8 bits a pixel, no palette of its own
inline constexpr int ImageColorTrue = 2;    // more than 8 bits a pixel
inline constexpr int ImageColorPalette = 3; // the two low bits: a palette is attached

// One image in memory as a DIB with an optional palette, the implementation behind a CImage for
// one file kind. While the image has a palette, the DIB's colour table holds 16-bit indices into
// it (FillColorTable, DibPalColors) and the colours live in the palette.
//
// Owns its DIB block and palette; TakeOver moves both, without copying, to another image.
// Standard C++ only.
class CImageImpl : public UniqueObject
{
public:
    // True when 0 <= x < width and 0 <= y < height.
    virtual bool Inside(int x, int y) const;
    // A new zero-filled DIB (AllocateDib) of the size and depth; the old DIB and palette go. A
    // negative colour type becomes ImageColorIndexed up to 8 bits, ImageColorTrue above. When
    // the DIB cannot be had (no memory, a size beyond the DIB limits) the image has none.
    virtual void Create(int width, int height, int depth, int color_type = -1);
    // Read and write the file at `path`; this base reads and writes nothing (false).
    virtual bool Read(const std::string& path);
    virtual bool Write(const std::string& path);

    // Makes the palette of `count` (1 to 256) entries from the component arrays (green missing:
    // red is used; blue missing: green is used), sets the colour type's palette bits and fills
    // the colour table with indices. False without a DIB or for a count out of range.
    bool SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green = nullptr,
                    const std::uint8_t* blue = nullptr);
    // The image's palette, or null; owned by the image.
    CImagePalette* GetPalette() const { return palette.get(); }
    // Frees its own DIB and palette and takes other's DIB, palette, transparent index and
    // sizes; other keeps none of them.
    void TakeOver(CImageImpl& other);

    bool HasDib() const { return dib != nullptr; }
    // The DIB, or null; owned by the image.
    DibBlock* GetDib() const { return dib.get(); }
    // The pixel data inside the DIB (rows bottom-up, GetEffWidth bytes each), or null.
    std::uint8_t* GetBits() const { return bits; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetDepth() const { return depth; }
    int GetColorType() const { return color_type; }
    // Bytes per pixel row: (width x depth + 31) / 32 x 4.
    int GetEffWidth() const { return eff_width; }
    // The palette index that stands for transparency, -1 for none.
    int GetTransparentIndex() const { return transparent_index; }
    void SetTransparentIndex(int index) { transparent_index = index; }

protected:
    // Makes `block` the image's DIB and takes the sizes from its header; the palette stays.
    void AdoptDib(DibHandle block);

    std::uint8_t* bits = nullptr; // inside dib
    int width = 0;
    int height = 0;
    int depth = 0;
    int color_type = ImageColorIndexed;
    int eff_width = 0;
    DibHandle dib; // owned; null when there is none
    int transparent_index = -1;
    std::unique_ptr<CImagePalette> palette; // owned; null when there is none
};

// An image that belongs to a file: keeps the file's path. Reads and writes as its base; the
// kinds of file derive from it.
class CFileImageImpl : public CImageImpl
{
public:
    explicit CFileImageImpl(std::string path) : path(std::move(path)) {}

protected:
    std::string path;
};
