#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The GIF codec of the image classes: reads the first image of a GIF87a or GIF89a file into
// 8-bit palette indices, and writes 1-, 4- or 8-bit indexed pixels as a GIF87a file. Standard
// C++ only, so that the fuzzer and the benchmark take it without Qt.
//
// All state lives in the call: two reads or writes on different threads never meet.
// GIF files reach the program from the back end and the network, so nothing in them is trusted:
// every failure comes back as a status, never as a crash or an allocation the file asked for.

// Images larger than this are refused before anything is allocated.
inline constexpr int GifMaxDimension = 16384;         // per side
inline constexpr std::size_t GifMaxPixels = 1u << 26; // width x height, 64 MiB of indices

// The colour that transparent pixels are given: the image lists mask it out.
inline constexpr std::uint8_t GifTransparentGrey = 192;

enum class GifStatus {
    ok,
    cannot_open,    // the file cannot be opened or read
    not_gif,        // the data do not begin with "GIF8"
    truncated,      // the data end inside a header or a colour table, or before the last pixel
    no_image,       // the trailer comes before any image
    bad_block,      // a block that is not an extension or an image, or a malformed one
    bad_dimensions, // an image of zero width or height (written: or sides beyond 65535)
    too_large,      // an image beyond GifMaxDimension or the pixel limit of the call
    bad_code_size,  // the initial LZW code size is outside 2..9
    bad_code,       // an LZW code that is not yet in the table
    no_memory,
    // Writing only:
    bad_depth,     // pixels of more than 8 bits (or a depth other than 1, 4 or 8)
    cannot_create, // the file cannot be created
    write_error,   // writing the file failed; the partial file has been removed
};

// A fixed text for the status; for bad_depth, cannot_create and write_error the writer's own
// messages, which the image classes show.
const char* GifStatusText(GifStatus status);

struct GifColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const GifColor&, const GifColor&) = default;
};

// One indexed image, top row first, `width` bytes per row, one palette index per byte.
struct GifImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width x height indices
    // Read: the file's colour table as the image classes take it. With a transparent index the
    // palette has 256 entries: the file's colours, the transparent entry light grey
    // (GifTransparentGrey), the entries beyond the file's table white, and entry 255 white when
    // the file's table had no white. Written: the first `color_count` entries, the rest black.
    std::array<GifColor, 256> palette{};
    // Palette entries that count: the file's table size, 256 with a transparent index, 0 when
    // the file has no colour table at all.
    int color_count = 0;
    int transparent_index = -1; // -1: none
    bool interlaced = false;    // read: how the file stored the rows; written: how to store them
};

struct GifReadResult
{
    GifStatus status = GifStatus::ok;
    // On a failure inside the image data the image keeps its size, palette and the pixels
    // decoded so far (the rest 0); on earlier failures it is empty (width and height 0).
    GifImage image;

    bool ok() const { return status == GifStatus::ok; }
    const char* description() const { return GifStatusText(status); }
    explicit operator bool() const { return ok(); }
};

// Decodes the first image of the GIF held in `data` (not owned, `size` bytes). Images of more
// than `max_pixels` pixels are refused as too_large.
[[nodiscard]] GifReadResult DecodeGif(const std::uint8_t* data, std::size_t size,
                                      std::size_t max_pixels = GifMaxPixels);
// The same for the file at `path`, read in chunks as the decoder needs them.
[[nodiscard]] GifReadResult ReadGifFile(const std::string& path,
                                        std::size_t max_pixels = GifMaxPixels);

// Pixels to write, as the caller holds them; does not own them. Row r of the image (r = 0 is the
// top row) starts at top_row + r * row_step (a negative step walks a bottom-up DIB upwards).
// Depth 8: one index per byte; 4: two per byte, high nibble first; 1: eight per byte, high bit
// first.
struct GifPixelView
{
    const std::uint8_t* top_row = nullptr;
    std::ptrdiff_t row_step = 0;
    int width = 0;
    int height = 0;
    int depth = 8;
};

// Encodes the pixels as a GIF87a file in memory: a 256-entry global colour table from
// `palette` (entries from `color_count` on black), one image, LZW of minimum code size 8 in
// sub-blocks of 254 bytes. Fails with bad_depth for depths other than 1, 4 and 8 and with
// bad_dimensions for an empty image or sides beyond 65535.
[[nodiscard]] GifStatus EncodeGif(const GifPixelView& pixels,
                                  const std::array<GifColor, 256>& palette, int color_count,
                                  bool interlaced, std::vector<std::uint8_t>& out);
// The same for `image` (depth 8, its own palette and interlace flag).
[[nodiscard]] GifStatus EncodeGif(const GifImage& image, std::vector<std::uint8_t>& out);

// Encodes and writes the file at `path`, replacing an existing one only once the whole file is
// written beside it (a device or pipe at the path is written in place). cannot_create when the
// file cannot be created; write_error when a write, the close or the replacing fails, and then
// no partial file is left and an old file at the path stays whole. Nothing is created when the
// pixels cannot be encoded.
[[nodiscard]] GifStatus WriteGifFile(const std::string& path, const GifPixelView& pixels,
                                     const std::array<GifColor, 256>& palette, int color_count,
                                     bool interlaced = false);
