#pragma once

#include <shell/image/CPalette.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Device-independent bitmaps (DIBs) in the BMP memory layout, and the BMP file reader and writer.
// Standard C++ only, so that the fuzzer takes the reader without Qt.
//
// BMP files reach the program from the back end and the network: the reader trusts no field of
// them. It refuses (null) unknown header sizes, depths and compressions, colour counts beyond
// what the depth can address, sizes beyond DibMaxDimension and DibMaxPixels, and every table or
// pixel block that the file does not hold whole. It allocates only after those checks.

inline constexpr int DibMaxDimension = 16384;         // per side
inline constexpr std::size_t DibMaxPixels = 1u << 26; // width x height
inline constexpr std::uint32_t DibHeaderSize = 40;    // the information header of every block

// Compression codes of the information header (stored numbers).
inline constexpr std::uint32_t DibRgb = 0;
inline constexpr std::uint32_t DibRle8 = 1;
inline constexpr std::uint32_t DibRle4 = 2;
inline constexpr std::uint32_t DibBitFields = 3;

// Usage of FillColorTable: colours, or 16-bit indices into the image's palette.
inline constexpr int DibRgbColors = 0;
inline constexpr int DibPalColors = 1;

// The fields of a BMP information header. A block stores them at its start in the 40-byte
// little-endian form.
struct BitmapInfoHeader
{
    std::uint32_t size = DibHeaderSize;
    std::int32_t width = 0;
    std::int32_t height = 0; // rows are stored bottom-up
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 0;
    std::uint32_t compression = DibRgb;
    std::uint32_t size_image = 0; // bytes of pixel data
    std::int32_t x_pels_per_meter = 0;
    std::int32_t y_pels_per_meter = 0;
    std::uint32_t clr_used = 0;
    std::uint32_t clr_important = 0;
};

// Bytes of one pixel row: padded to a multiple of 4.
std::size_t DibRowBytes(int width, int depth);
// The entries of the colour table: the used colours, or 2 to the power of the depth when that
// field is 0 and the depth is 8 or less.
std::uint32_t DibColorCount(const BitmapInfoHeader& info);
// Bytes between the information header and the pixel data of a block: the three bit-field masks
// (bit-field compression only), then 4 bytes per colour entry.
std::size_t ColorTableSize(const BitmapInfoHeader& info);

// One DIB in memory: the 40-byte information header, the colour table and the pixel data, rows
// bottom-up and each padded to 4 bytes, in one contiguous block. Owns its bytes; addresses into
// the block stay valid while the block lives and is not replaced.
class DibBlock
{
public:
    // A zero-filled block of `size` bytes, or null when memory runs out.
    static std::unique_ptr<DibBlock> Allocate(std::size_t size);

    DibBlock(const DibBlock&) = delete;
    DibBlock& operator=(const DibBlock&) = delete;
    DibBlock(DibBlock&&) = default;
    DibBlock& operator=(DibBlock&&) = default;

    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }
    // Keeps the bytes, zero-fills what grows; false when memory runs out (the block stays).
    [[nodiscard]] bool Resize(std::size_t size);

    // The header; a block shorter than the header reads as all zeros.
    BitmapInfoHeader GetInfo() const;
    void SetInfo(const BitmapInfoHeader& info);

    // True when the header describes a bitmap that this block holds whole: a 40-byte header, a
    // known depth and compression, sides of 1 to DibMaxDimension, a colour count the depth can
    // address, and the colour table and pixel data inside the block.
    bool IsValid() const;

    // The colour table (bit-field masks first), right after the header.
    std::uint8_t* ColorTable() { return data() + DibHeaderSize; }
    const std::uint8_t* ColorTable() const { return data() + DibHeaderSize; }
    // The pixel data, after the colour table; the block must be valid.
    std::uint8_t* Bits() { return data() + DibHeaderSize + ColorTableSize(GetInfo()); }
    const std::uint8_t* Bits() const { return data() + DibHeaderSize + ColorTableSize(GetInfo()); }

private:
    DibBlock() = default;
    std::vector<std::uint8_t> bytes;
};

using DibHandle = std::unique_ptr<DibBlock>;

// A zero-filled DIB of the given depth (1, 4, 8, 16, 24 or 32) and size (1 to DibMaxDimension a
// side, DibMaxPixels in all), or null. Depths 1, 4 and 8 get 2, 16 and 256 colours: black and
// white for 1 bit, the 16 standard colours (repeated) for 4 and 8 bits.
DibHandle AllocateDib(int depth, int width, int height);

// Reads the file header (a bare DIB has none), the information header and the colour table at
// the file's position; the block holds header and table and the file is positioned at the pixel
// data, which the file holds whole. Core (12-byte) headers and colour tables are widened, and 52,
// 56, 108 and 124-byte headers narrowed, to the 40-byte form; their bit-field masks move into
// the colour table. Null when the file is refused. The file must be seekable.
DibHandle ReadDibInfo(std::FILE* file);
// A whole BMP file (or bare DIB) from the file's position: header, colour table and pixel data.
DibHandle ReadBmp(std::FILE* file);
DibHandle ReadBmpFile(const std::string& file_name);

// Writes the block as a BMP file (file header and block) at the file's position; false when the
// block is not valid or a write fails.
[[nodiscard]] bool WriteBmp(std::FILE* file, const DibBlock& block);
// Writes the block as a BMP file, replacing an existing one only once the whole file is written:
// false when the block is not valid, the file cannot be created or a write fails, and then no
// partial file is left behind.
[[nodiscard]] bool WriteBmpFile(const std::string& file_name, const DibBlock& block);
// Writes in pieces of 32768 bytes: `length` when everything was written, else 0.
std::size_t WriteInPieces(std::FILE* file, const std::uint8_t* data, std::size_t length);

// Usage DibPalColors: entry i of the colour table becomes the 16-bit index i (packed, two bytes
// an entry). DibRgbColors: the palette's colours (the default palette when `palette` is null)
// go into the table; entries beyond the palette's are black. False without a block.
bool FillColorTable(DibBlock* block, const LogicalPalette* palette, int usage);
// A palette of the colour table's entries, each with `flags`; null when the block has none.
PaletteHandle PaletteFromColorTable(const DibBlock* block, std::uint8_t flags);
// Brings the DIB onto the palette. 8 bits (uncompressed or RLE8): every pixel value becomes the
// index of the palette colour nearest to its colour, the colour table becomes the palette.
// 1 and 4 bits: each colour-table entry becomes its nearest palette colour. Deeper DIBs have no
// colours to map (false). False when either is missing or the block is not valid.
bool RemapDibToPalette(DibBlock* block, const LogicalPalette* palette);

// The DIB's pixels as 0xAARRGGBB values, opaque, top row first. With `index_palette` the colour
// table holds 16-bit indices into it (the image classes keep their palettes so). Pixel values
// and indices beyond the table or palette read as black; run-length data are decoded, pixels
// they leave out are colour 0. False when the block is not valid.
bool DibToArgb(const DibBlock& block, const LogicalPalette* index_palette,
               std::vector<std::uint32_t>& argb);
// The same into `out`, whose rows lie `stride` pixels apart (at least the width): every pixel of
// the DIB's size is written, nothing else. False when the block is not valid or the stride too
// small.
bool DibToArgb(const DibBlock& block, const LogicalPalette* index_palette, std::uint32_t* out,
               std::size_t stride);
// The colours DibToArgb gives the pixel values 0 to 255 of a DIB of 8 bits or fewer (opaque
// 0xAARRGGBB, black beyond the table or palette); all black for other blocks.
void DibColorLookup(const DibBlock& block, const LogicalPalette* index_palette,
                    std::uint32_t (&lut)[256]);
// The pixel values of a DIB of 8 bits or fewer into `out`, top row first, rows `stride` bytes
// apart (at least the width); run-length data are decoded, pixels they leave out are 0. False
// when the block is not valid or deeper, or the stride too small.
bool DibToIndices(const DibBlock& block, std::uint8_t* out, std::size_t stride);
