/*
 * Reads, writes and converts bitmaps held in one block: a 40-byte header, the colour table (after
 * three masks with bit fields), then the pixels. Reading goes from ReadBmpFile through ReadBmp to
 * ReadDibInfo, which checks the headers and turns the various header kinds into that one layout;
 * writing runs from WriteBmpFile to WriteBmp. The routines that work on a finished block test
 * IsValid first and rely on it when they index the bytes. The colour table holds either four-byte
 * colours or 16-bit palette indices; the block does not record which, so the caller must know.
 */
#include <shell/image/DibBlock.h>

#include <platform/Files.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t MaskBytes = 12; // the three bit-field masks
constexpr std::size_t WritePiece = 32768;

// Bytes are put together by hand, so the result does not depend on the byte order or alignment
// rules of the machine.
std::uint16_t get16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; as an int, a top byte of 128 or more shifted by 24
    // would not fit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void put16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
}

void put32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

// The fields of an information header at `p` (40 bytes, little-endian) after its size.
void read_info_fields(const std::uint8_t* p, BitmapInfoHeader& info)
{
    info.width = std::int32_t(get32(p + 4));
    info.height = std::int32_t(get32(p + 8));
    info.planes = get16(p + 12);
    info.bit_count = get16(p + 14);
    info.compression = get32(p + 16);
    info.size_image = get32(p + 20);
    info.x_pels_per_meter = std::int32_t(get32(p + 24));
    info.y_pels_per_meter = std::int32_t(get32(p + 28));
    info.clr_used = get32(p + 32);
    info.clr_important = get32(p + 36);
}

bool read_exact(std::FILE* file, void* buffer, std::size_t length)
{
    return length == 0 || std::fread(buffer, 1, length, file) == length;
}

// The stream's length, its position kept; -1 when it cannot be had (a pipe).
off_t stream_length(std::FILE* file)
{
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t length = ftello(file);
    if (fseeko(file, position, SEEK_SET) != 0)
        return -1;
    return length;
}

bool known_depth(unsigned bit_count, bool core)
{
    switch (bit_count) {
    case 1:
    case 4:
    case 8:
    case 24:
        return true;
    case 16:
    case 32:
        return !core;
    default:
        return false;
    }
}

// Everything of the header that does not depend on the block or file that holds the bitmap.
bool valid_format(const BitmapInfoHeader& info, bool core)
{
    // A negative height, which BMP uses for rows stored top-down, is refused, so that the other
    // routines may count on bottom-up rows. The sides are tested before they are multiplied, which
    // also keeps negative values out of the unsigned product.
    if (info.width < 1 || info.width > DibMaxDimension || info.height < 1 ||
        info.height > DibMaxDimension ||
        std::size_t(info.width) * std::size_t(info.height) > DibMaxPixels)
        return false;
    if (!known_depth(info.bit_count, core))
        return false;
    // A compression goes with certain depths only: RLE8 with 8 bits, RLE4 with 4, bit fields with
    // 16 or 32; the core format has none of them. Later code relies on this, as it chooses the
    // run-length decoder from the compression alone.
    switch (info.compression) {
    case DibRgb:
        break;
    case DibRle8:
        if (core || info.bit_count != 8)
            return false;
        break;
    case DibRle4:
        if (core || info.bit_count != 4)
            return false;
        break;
    case DibBitFields:
        if (core || (info.bit_count != 16 && info.bit_count != 32))
            return false;
        break;
    default:
        return false;
    }
    // Indexed pixels address at most 2^depth colours; deeper bitmaps may carry a table of up
    // to 256 colours for palette devices.
    const std::uint32_t limit = info.bit_count <= 8 ? (1u << info.bit_count) : 256u;
    return info.clr_used <= limit;
}

bool compressed(const BitmapInfoHeader& info)
{
    return info.compression == DibRle8 || info.compression == DibRle4;
}

std::size_t uncompressed_size(const BitmapInfoHeader& info)
{
    return DibRowBytes(info.width, info.bit_count) * std::size_t(info.height);
}

// With bit fields the three masks take the first 12 bytes of the table, and the colour entries
// follow them.
const std::uint8_t* color_entries(const DibBlock& block, const BitmapInfoHeader& info)
{
    return block.ColorTable() + (info.compression == DibBitFields ? MaskBytes : 0);
}

std::uint8_t* color_entries(DibBlock& block, const BitmapInfoHeader& info)
{
    return block.ColorTable() + (info.compression == DibBitFields ? MaskBytes : 0);
}

// Walks run-length pixel data (RLE8, or RLE4 when `four_bit`), calling put(x, y, value) for
// every pixel it sets; y counts rows from the bottom. Stops at the end of the bitmap, at the
// end of the data, and once the rows run out.
template <class Put>
void walk_rle(const std::uint8_t* data, std::size_t length, bool four_bit, long long height,
              Put put)
{
    // Positions are wide and not checked against the width: a run may go past the right edge, and
    // `put` must ignore what lies outside.
    long long x = 0;
    long long y = 0;
    std::size_t p = 0;
    // RLE4 packs two pixels into a byte, the left one in the high half; `k` counts from the start
    // of the run.
    const auto nibble = [](std::uint8_t byte, std::size_t k) {
        return std::uint8_t((k & 1) ? (byte & 0x0F) : (byte >> 4));
    };
    while (p + 1 < length && y < height) {
        const std::uint8_t count = data[p];
        const std::uint8_t value = data[p + 1];
        p += 2;
        if (count != 0) {
            // An RLE4 run alternates the two halves: count 5 with value 0x12 sets 1, 2, 1, 2, 1.
            for (std::size_t k = 0; k < count; ++k)
                put(x++, y, four_bit ? nibble(value, k) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            if (p + 1 >= length)
                return;
            x += data[p];
            y += data[p + 1];
            p += 2;
            break;
        default: { // absolute run, padded to an even number of bytes
            // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes and one of padding. A run that the data
            // cut short is dropped as a whole.
            const std::size_t bytes = four_bit ? (value + 1u) / 2u : value;
            if (bytes > length - p)
                return;
            for (std::size_t k = 0; k < value; ++k)
                put(x++, y, four_bit ? nibble(data[p + k / 2], k) : data[p + k]);
            p += bytes + (bytes & 1);
            break;
        }
        }
    }
}

// Translates the pixel values of RLE8 data in place; escape codes stay as they are.
void translate_rle8(std::uint8_t* data, std::size_t length, const std::uint8_t* map)
{
    // The walk must step through the codes as walk_rle does, or a count would be taken for a pixel
    // value and changed.
    std::size_t p = 0;
    while (p + 1 < length) {
        const std::uint8_t count = data[p];
        const std::uint8_t value = data[p + 1];
        if (count != 0) {
            data[p + 1] = map[value];
            p += 2;
            continue;
        }
        p += 2;
        if (value == 0)
            continue;
        if (value == 1)
            return;
        if (value == 2) {
            p += 2;
            continue;
        }
        // The last run may be cut short, so its end is held to the length of the data.
        const std::size_t end = std::min(length, p + value);
        for (std::size_t k = p; k < end; ++k)
            data[k] = map[data[k]];
        // Three pixels are followed by one byte of padding: p moves by 3 + 1.
        p += value + (value & 1);
    }
}

// One channel of bit-field pixels, scaled to 0..255 as value x 255 / largest value in 32-bit
// arithmetic. Channels of up to 16 bits go through a table made once per bitmap, so that no
// pixel pays a division; only wider ones (32-bit pixels) divide.
class ChannelScale
{
public:
    // For the mask 0x7C00 the shift is 10 and the largest value 31, so a channel value of 16
    // becomes 16 x 255 / 31 = 131.
    explicit ChannelScale(std::uint32_t mask) : mask(mask)
    {
        // A zero mask has no lowest bit to shift down to and would make `top`, a divisor, 0. The
        // one-entry table answers for it instead.
        if (mask == 0) {
            table.assign(1, 0); // every pixel's value is 0
            return;
        }
        shift = std::countr_zero(mask);
        top = mask >> shift;
        if (top > 0xFFFF)
            return;
        try {
            table.resize(std::size_t(top) + 1);
        } catch (const std::bad_alloc&) {
            return; // divides instead
        }
        for (std::uint32_t value = 0; value <= top; ++value)
            table[value] = std::uint8_t(value * 255u / top);
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        // The value is at most `top` even for a mask with gaps, so the table lookup stays in
        // range.
        const std::uint32_t value = (pixel & mask) >> shift;
        return table.empty() ? std::uint32_t(value * 255u) / top : table[value];
    }

private:
    std::uint32_t mask;
    int shift = 0;
    std::uint32_t top = 0;
    std::vector<std::uint8_t> table; // by channel value; empty for wide channels
};

// out[i] = lut[in[i]]. GCC's vector form of this lookup (a gather put together from shuffles)
// is slower than the plain loop.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void lookup_bytes(const std::uint8_t* in, std::uint32_t* out, std::size_t count,
                  const std::uint32_t* lut)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = lut[in[i]];
}

std::uint32_t argb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

} // namespace

std::size_t DibRowBytes(int width, int depth)
{
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes. The widening to size_t comes first, so that the product is not computed in
    // int.
    return (std::size_t(width) * std::size_t(depth) + 31) / 32 * 4;
}

std::uint32_t DibColorCount(const BitmapInfoHeader& info)
{
    // An 8-bit bitmap with a count of 0 has 256 entries, a 24-bit one has none.
    if (info.clr_used == 0 && info.bit_count <= 8)
        return 1u << info.bit_count;
    return info.clr_used;
}

std::size_t ColorTableSize(const BitmapInfoHeader& info)
{
    // An 8-bit table of 256 colours takes 1024 bytes, a 16-bit bit-field bitmap without colours
    // 12. The size stays the same when the table holds 16-bit indices, which then fill half of the
    // space for the entries.
    return (info.compression == DibBitFields ? MaskBytes : 0) +
           std::size_t(DibColorCount(info)) * 4;
}

std::unique_ptr<DibBlock> DibBlock::Allocate(std::size_t size)
{
    std::unique_ptr<DibBlock> block(new (std::nothrow) DibBlock);
    if (!block || !block->Resize(size))
        return nullptr;
    return block;
}

// Running out of memory is an ordinary failure here: sizes can come from a file's header, and the
// callers turn false into a null or false result of their own.
bool DibBlock::Resize(std::size_t size)
{
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

BitmapInfoHeader DibBlock::GetInfo() const
{
    BitmapInfoHeader info;
    // A block too short for a header reads as zeros, whose width of 0 valid_format refuses.
    if (bytes.size() < DibHeaderSize)
        return BitmapInfoHeader{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::uint8_t* p = bytes.data();
    info.size = get32(p);
    read_info_fields(p, info);
    return info;
}

// Writes little-endian bytes whatever the machine, so that WriteBmp can put the block into the
// file as it stands. The block must have been given its size before.
void DibBlock::SetInfo(const BitmapInfoHeader& info)
{
    assert(bytes.size() >= DibHeaderSize && "a block holds at least its header");
    std::uint8_t* p = bytes.data();
    put32(p, info.size);
    put32(p + 4, std::uint32_t(info.width));
    put32(p + 8, std::uint32_t(info.height));
    put16(p + 12, info.planes);
    put16(p + 14, info.bit_count);
    put32(p + 16, info.compression);
    put32(p + 20, info.size_image);
    put32(p + 24, std::uint32_t(info.x_pels_per_meter));
    put32(p + 28, std::uint32_t(info.y_pels_per_meter));
    put32(p + 32, info.clr_used);
    put32(p + 36, info.clr_important);
}

// A block fresh from ReadDibInfo fails this test, because its header announces pixels that it does
// not hold yet; ReadBmp completes it.
bool DibBlock::IsValid() const
{
    if (bytes.size() < DibHeaderSize)
        return false;
    const BitmapInfoHeader info = GetInfo();
    if (info.size != DibHeaderSize || !valid_format(info, false))
        return false;
    // Run-length data have no fixed size, so they are not compared with the uncompressed size.
    if (!compressed(info) && info.size_image < uncompressed_size(info))
        return false;
    return DibHeaderSize + ColorTableSize(info) + std::size_t(info.size_image) <= bytes.size();
}

DibHandle AllocateDib(int depth, int width, int height)
{
    BitmapInfoHeader info;
    info.width = width;
    info.height = height;
    info.bit_count = std::uint16_t(depth);
    // The table is given its full size for indexed depths; deeper bitmaps get none.
    info.clr_used = depth == 1 ? 2 : depth == 4 ? 16 : depth == 8 ? 256 : 0;
    // `depth` itself is tested because the 16-bit field wraps: 65560 would pass as 24.
    if (depth < 0 || depth > 32 || !valid_format(info, false))
        return nullptr;
    const std::size_t image_size = uncompressed_size(info);
    info.size_image = std::uint32_t(image_size);
    DibHandle block = DibBlock::Allocate(DibHeaderSize + ColorTableSize(info) + image_size);
    if (!block)
        return nullptr;
    block->SetInfo(info);

    static constexpr std::uint8_t standard[16][3] = {
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    std::uint8_t* table = block->ColorTable();
    for (std::uint32_t i = 0; i < info.clr_used; ++i) {
        // A 1-bit bitmap gets black and white; an 8-bit table repeats the sixteen colours, so
        // entry 17 is the same as entry 1.
        const std::uint8_t* rgb = depth == 1 ? standard[i == 0 ? 0 : 15] : standard[i % 16];
        table[4 * i] = rgb[2];
        table[4 * i + 1] = rgb[1];
        table[4 * i + 2] = rgb[0];
    }
    return block;
}

namespace {

// Where the parts of a bitmap lie in its stream.
struct DibLayout
{
    off_t start = 0;                // the file header, or the information header of a bare DIB
    off_t length = 0;               // of the whole stream
    off_t header_position = 0;      // the information header
    std::uint32_t pixel_offset = 0; // from the start of the file header; 0: after the table
};

// The file header, when the stream begins with one ("BM"); a stream without it is a bare DIB
// and is read again from its start.
bool read_file_header(std::FILE* file, DibLayout& layout)
{
    std::uint8_t file_header[FileHeaderSize];
    if (!read_exact(file, file_header, FileHeaderSize))
        return false;
    layout.header_position = layout.start + off_t(FileHeaderSize);
    // A bare DIB begins with its header size, and none of the sizes accepted later has 'B' (66) as
    // its low byte, so the two kinds cannot be confused.
    if (file_header[0] == 'B' && file_header[1] == 'M') {
        layout.pixel_offset = get32(file_header + 10);
        return true;
    }
    layout.header_position = layout.start;
    return fseeko(file, layout.start, SEEK_SET) == 0;
}

// The information header's bytes into `raw`; its size, 0 when it has none of the known sizes.
std::uint32_t read_header_bytes(std::FILE* file, std::uint8_t (&raw)[124])
{
    if (!read_exact(file, raw, 4))
        return 0;
    // The list of sizes also protects `raw`: the largest, 124, fills it exactly.
    const std::uint32_t header_size = get32(raw);
    switch (header_size) {
    case 12:  // core
    case 40:  // the information header
    case 52:  // with the colour masks
    case 56:  // with the alpha mask as well
    case 108: // version 4
    case 124: // version 5
        break;
    default:
        return 0;
    }
    return read_exact(file, raw + 4, header_size - 4) ? header_size : 0;
}

// The header as a block keeps it, its image size and colour count filled in; false for a format
// no block holds.
bool decode_header(const std::uint8_t* raw, bool core, BitmapInfoHeader& info)
{
    if (core) {
        info.width = get16(raw + 4);
        info.height = get16(raw + 6);
        info.planes = get16(raw + 8);
        info.bit_count = get16(raw + 10);
    } else {
        read_info_fields(raw, info);
    }
    // The block keeps a 40-byte header whatever the file had; the extra fields of larger headers
    // are dropped, apart from the masks that read_color_table saves.
    info.size = DibHeaderSize;
    if (!valid_format(info, core))
        return false;
    // The file's figure is not used for uncompressed pixels but worked out from the dimensions.
    // Run-length data keep the stated size, and when it is 0 the uncompressed size stands in for
    // it.
    if (!compressed(info))
        info.size_image = std::uint32_t(uncompressed_size(info));
    else if (info.size_image == 0)
        info.size_image = std::uint32_t(uncompressed_size(info));
    // The count is made explicit, so later code may use `clr_used` directly: 0 at 4 bits becomes
    // 16.
    info.clr_used = DibColorCount(info);
    return true;
}

// Larger headers carry the masks themselves; after a 40-byte header they come first in the
// colour table.
bool masks_in_header(std::uint32_t header_size, const BitmapInfoHeader& info)
{
    return header_size >= 52 && info.compression == DibBitFields;
}

bool masks_in_table(std::uint32_t header_size, const BitmapInfoHeader& info)
{
    return header_size == 40 && info.compression == DibBitFields;
}

// Where the pixels begin; -1 when they would begin inside the headers or the stream is too
// short for the table or the pixels.
off_t pixel_position(const DibLayout& layout, std::uint32_t header_size,
                     const BitmapInfoHeader& info)
{
    const std::size_t entry_size = header_size == 12 ? 3 : 4;
    const off_t table_position = layout.header_position + off_t(header_size);
    // With a file header, a 40-byte header and 256 colours the table ends at 14 + 40 + 1024 =
    // 1078, counted from a start of 0. A pixel offset of 1078 or more is accepted, so a gap before
    // the pixels is allowed, while 60 is refused.
    const off_t table_end = table_position +
                            off_t(masks_in_table(header_size, info) ? MaskBytes : 0) +
                            off_t(info.clr_used * entry_size);
    off_t position = table_end;
    if (layout.pixel_offset != 0) {
        position = layout.start + off_t(layout.pixel_offset);
        if (position < table_end)
            return -1; // pixel data inside the headers
    }
    // The image size is compared with a difference, taken after `position` is known to lie within
    // the stream, so it cannot be negative.
    if (table_end > layout.length || position > layout.length ||
        off_t(info.size_image) > layout.length - position)
        return -1;
    return position;
}

// A core table's three-byte entries become four-byte ones, widened in place from the last entry
// to the first, so that none is overwritten early.
void widen_core_entries(std::uint8_t* entries, std::uint32_t count)
{
    // With two entries, entry 1 moves from bytes 3-5 to 4-7 before entry 0 is spread over 0-3;
    // forwards, the zero of entry 0 would destroy the blue of entry 1. The three values are read
    // first because the new place overlaps the old.
    for (std::uint32_t i = count; i-- > 0;) {
        const std::uint8_t blue = entries[3 * i];
        const std::uint8_t green = entries[3 * i + 1];
        const std::uint8_t red = entries[3 * i + 2];
        entries[4 * i] = blue;
        entries[4 * i + 1] = green;
        entries[4 * i + 2] = red;
        entries[4 * i + 3] = 0;
    }
}

// The masks and the colour entries into the block's table.
bool read_color_table(std::FILE* file, DibBlock& block, const BitmapInfoHeader& info,
                      const std::uint8_t* raw, std::uint32_t header_size)
{
    const bool core = header_size == 12;
    const std::size_t entry_size = core ? 3 : 4;
    // Either way the masks end up at the head of the block's table, where unpack_masked looks for
    // them.
    std::uint8_t* table = block.ColorTable();
    if (masks_in_header(header_size, info))
        std::memcpy(table, raw + 40, MaskBytes);
    else if (masks_in_table(header_size, info) && !read_exact(file, table, MaskBytes))
        return false;
    std::uint8_t* entries = color_entries(block, info);
    if (!read_exact(file, entries, info.clr_used * entry_size))
        return false;
    if (core)
        widen_core_entries(entries, info.clr_used);
    return true;
}

} // namespace

// Reads from the current position, so a bitmap may lie inside a larger stream, and leaves the
// stream at the first pixel byte, where ReadBmp goes on. The stream must allow seeking.
DibHandle ReadDibInfo(std::FILE* file)
{
    if (!file)
        return nullptr;
    DibLayout layout;
    layout.start = ftello(file);
    layout.length = stream_length(file);
    if (layout.start < 0 || layout.length < 0)
        return nullptr;
    if (!read_file_header(file, layout))
        return nullptr;
    std::uint8_t raw[124] = {};
    const std::uint32_t header_size = read_header_bytes(file, raw);
    if (header_size == 0)
        return nullptr;
    BitmapInfoHeader info;
    if (!decode_header(raw, header_size == 12, info))
        return nullptr;
    // Checked before the block is allocated: the stream must really hold as many bytes as the
    // header claims.
    const off_t pixels = pixel_position(layout, header_size, info);
    if (pixels < 0)
        return nullptr;
    DibHandle block = DibBlock::Allocate(DibHeaderSize + ColorTableSize(info));
    if (!block)
        return nullptr;
    block->SetInfo(info);
    if (!read_color_table(file, *block, info, raw, header_size))
        return nullptr;
    if (fseeko(file, pixels, SEEK_SET) != 0)
        return nullptr;
    return block;
}

DibHandle ReadBmp(std::FILE* file)
{
    DibHandle block = ReadDibInfo(file);
    if (!block)
        return nullptr;
    // The block ends with its table here, so its size is the offset at which the pixels belong.
    // Growing may move the bytes, hence data() is asked for after Resize.
    const std::size_t table_end = block->size();
    const std::size_t image_size = block->GetInfo().size_image;
    if (!block->Resize(table_end + image_size) ||
        !read_exact(file, block->data() + table_end, image_size))
        return nullptr;
    return block;
}

DibHandle ReadBmpFile(const std::string& file_name)
{
    std::FILE* file = std::fopen(file_name.c_str(), "rb");
    if (!file)
        return nullptr;
    DibHandle block = ReadBmp(file);
    std::fclose(file);
    return block;
}

// A failure gives 0 however many pieces went out before, so callers compare with the full length.
// 70000 bytes go out as 32768, 32768 and 4464.
std::size_t WriteInPieces(std::FILE* file, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t done = 0; done < length;) {
        const std::size_t piece = std::min(WritePiece, length - done);
        if (std::fwrite(data + done, 1, piece, file) != piece)
            return 0;
        done += piece;
    }
    return length;
}

bool WriteBmp(std::FILE* file, const DibBlock& block)
{
    if (!file || !block.IsValid())
        return false;
    const BitmapInfoHeader info = block.GetInfo();
    // Taken from the header instead of the block's size, so that surplus bytes at the end are not
    // written.
    const std::size_t dib_size = DibHeaderSize + ColorTableSize(info) + info.size_image;
    std::uint8_t file_header[FileHeaderSize] = {'B', 'M'};
    // The whole file's size goes to byte 2, the offset of the pixels to byte 10; the four bytes
    // between them stay 0.
    put32(file_header + 2, std::uint32_t(FileHeaderSize + dib_size));
    put32(file_header + 10, std::uint32_t(FileHeaderSize + DibHeaderSize + ColorTableSize(info)));
    return std::fwrite(file_header, 1, FileHeaderSize, file) == FileHeaderSize &&
           WriteInPieces(file, block.data(), dib_size) == dib_size;
}

bool WriteBmpFile(const std::string& file_name, const DibBlock& block)
{
    // Tested before the AtomicFile is made, so an invalid block does not begin a new file.
    if (!block.IsValid())
        return false;
    // The old file stays whole until the new one is complete.
    AtomicFile file(file_name);
    return WriteBmp(file.stream(), block) && file.commit();
}

// The palette is not used for DibPalColors: entry i simply becomes index i, two bytes wide. A
// bitmap without colour entries succeeds with nothing written.
bool FillColorTable(DibBlock* block, const LogicalPalette* palette, int usage)
{
    if (!block || !block->IsValid() || (usage != DibRgbColors && usage != DibPalColors))
        return false;
    const BitmapInfoHeader info = block->GetInfo();
    const std::uint32_t entries = DibColorCount(info);
    std::uint8_t* table = color_entries(*block, info);
    if (usage == DibPalColors) {
        for (std::uint32_t i = 0; i < entries; ++i)
            put16(table + 2 * i, std::uint16_t(i));
        return true;
    }
    // Without a palette the 20 default colours are used; entries past the palette's end become
    // black, in that case 20 to 255 of an 8-bit table.
    const LogicalPalette& colours = palette ? *palette : DefaultPalette();
    for (std::uint32_t i = 0; i < entries; ++i) {
        const PaletteEntry entry = i < colours.entries.size() ? colours.entries[i] : PaletteEntry{};
        table[4 * i] = entry.blue;
        table[4 * i + 1] = entry.green;
        table[4 * i + 2] = entry.red;
        table[4 * i + 3] = 0;
    }
    return true;
}

// The table must hold colours at this point; a table of 16-bit indices would be taken for colours.
// `flags` goes into each entry unchanged.
PaletteHandle PaletteFromColorTable(const DibBlock* block, std::uint8_t flags)
{
    if (!block || !block->IsValid())
        return nullptr;
    const BitmapInfoHeader info = block->GetInfo();
    const std::uint32_t count = DibColorCount(info);
    // Null is the answer for true-colour bitmaps without a table, and CImageBMP::Read then
    // attaches no palette.
    if (count == 0)
        return nullptr;
    PaletteHandle palette(new (std::nothrow) LogicalPalette);
    if (!palette)
        return nullptr;
    const std::uint8_t* table = color_entries(*block, info);
    palette->entries.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        palette->entries[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], flags};
    return palette;
}

// Expects a table of colours, not of indices. Up to 4 bits only the table changes; at 8 bits the
// pixel values are rewritten to point into the new palette, whose order becomes the table's.
bool RemapDibToPalette(DibBlock* block, const LogicalPalette* palette)
{
    if (!block || !palette || palette->entries.empty() ||
        palette->entries.size() > std::size_t(MaxPaletteEntries) || !block->IsValid())
        return false;
    const BitmapInfoHeader info = block->GetInfo();
    if (info.bit_count > 8)
        return false;
    const std::uint32_t colours = DibColorCount(info);
    std::uint8_t* table = color_entries(*block, info);

    if (info.bit_count < 8) {
        // Too few bits to address a larger palette: the table's colours move instead.
        for (std::uint32_t i = 0; i < colours; ++i) {
            std::uint8_t* entry = table + 4 * i;
            const PaletteEntry& nearest =
                palette->entries[NearestPaletteIndex(*palette, entry[2], entry[1], entry[0])];
            entry[0] = nearest.blue;
            entry[1] = nearest.green;
            entry[2] = nearest.red;
            entry[3] = 0;
        }
        return true;
    }

    // Values beyond the table read as black; they map to the palette's nearest to black.
    std::uint8_t map[256];
    std::fill(std::begin(map), std::end(map), std::uint8_t(NearestPaletteIndex(*palette, 0, 0, 0)));
    for (std::uint32_t i = 0; i < colours; ++i)
        map[i] = std::uint8_t(
            NearestPaletteIndex(*palette, table[4 * i + 2], table[4 * i + 1], table[4 * i]));

    BitmapInfoHeader remapped = info;
    remapped.clr_used = std::uint32_t(palette->entries.size());
    remapped.clr_important = 0;
    // The result is built apart, since the table may change its size, for example from 1024 to 80
    // bytes with a palette of 20. A failure leaves the block as it was; after success, pointers
    // taken from it earlier must be fetched again.
    DibHandle result =
        DibBlock::Allocate(DibHeaderSize + ColorTableSize(remapped) + info.size_image);
    if (!result)
        return false;
    result->SetInfo(remapped);
    std::uint8_t* new_table = result->ColorTable();
    for (std::size_t i = 0; i < palette->entries.size(); ++i) {
        const PaletteEntry& entry = palette->entries[i];
        new_table[4 * i] = entry.blue;
        new_table[4 * i + 1] = entry.green;
        new_table[4 * i + 2] = entry.red;
        new_table[4 * i + 3] = 0;
    }
    std::uint8_t* bits = result->Bits();
    std::memcpy(bits, block->Bits(), info.size_image);
    // Counts and escape codes lie between the pixel values in run-length data, so the plain loop
    // below would spoil them.
    if (info.compression == DibRle8) {
        translate_rle8(bits, info.size_image, map);
    } else {
        for (std::size_t i = 0; i < info.size_image; ++i)
            bits[i] = map[bits[i]];
    }
    *block = std::move(*result);
    return true;
}

namespace {

// Writes the pixel values of a valid DIB of 8 bits or fewer into `out`, top row first, rows
// `stride` pixels apart, each value as `value` makes it (8-bit rows through `row8`); run-length
// data are decoded, pixels they leave out are value 0.
template <typename Pixel, typename Value, typename Row8>
void unpack_indexed(const DibBlock& block, const BitmapInfoHeader& info, Pixel* out,
                    std::size_t stride, Value value, Row8 row8)
{
    const std::size_t width = std::size_t(info.width);
    const std::size_t height = std::size_t(info.height);
    const std::uint8_t* bits = block.Bits();
    const std::size_t row_bytes = DibRowBytes(info.width, info.bit_count);
    if (compressed(info)) {
        for (std::size_t y = 0; y < height; ++y)
            std::fill_n(out + y * stride, width, value(0));
        walk_rle(bits, info.size_image, info.compression == DibRle4, (long long)height,
                 [&](long long x, long long y, std::uint8_t v) {
                     // walk_rle does not know the width, so runs past the right edge are cut off
                     // here; y is turned round, as its row 0 is the lowest.
                     if (x >= 0 && x < (long long)width && y >= 0 && y < (long long)height)
                         out[(height - 1 - std::size_t(y)) * stride + std::size_t(x)] = value(v);
                 });
        return;
    }
    for (std::size_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = bits + (height - 1 - y) * row_bytes;
        Pixel* target = out + y * stride;
        switch (info.bit_count) {
        case 8:
            // Whole rows let the caller use a faster route: memcpy for indices, a table loop for
            // colours.
            row8(row, target, width);
            break;
        case 4: {
            const std::size_t pairs = width / 2;
            for (std::size_t i = 0; i < pairs; ++i) {
                target[2 * i] = value(std::uint8_t(row[i] >> 4));
                target[2 * i + 1] = value(std::uint8_t(row[i] & 0x0F));
            }
            // Width 5 has two full pairs; the fifth pixel is the high half of byte 2.
            if (width & 1)
                target[width - 1] = value(std::uint8_t(row[pairs] >> 4));
            break;
        }
        default: { // 1 bit, high bit first
            const std::size_t whole = width / 8;
            for (std::size_t i = 0; i < whole; ++i) {
                const unsigned byte = row[i];
                for (int k = 0; k < 8; ++k)
                    target[8 * i + std::size_t(k)] = value(std::uint8_t((byte >> (7 - k)) & 1));
            }
            // Ten pixels are one whole byte and, from the next one, bits 7 and 6.
            for (std::size_t x = whole * 8; x < width; ++x)
                target[x] = value(std::uint8_t((row[whole] >> (7 - (x & 7))) & 1));
            break;
        }
        }
    }
}

// Rows are stored bottom-up; row y of the image (top first) comes from here.
const std::uint8_t* stored_row(const DibBlock& block, const BitmapInfoHeader& info, std::size_t y)
{
    const std::size_t row_bytes = DibRowBytes(info.width, info.bit_count);
    return block.Bits() + (std::size_t(info.height) - 1 - y) * row_bytes;
}

void unpack_24(const DibBlock& block, const BitmapInfoHeader& info, std::uint32_t* out,
               std::size_t stride)
{
    const std::size_t width = std::size_t(info.width);
    for (std::size_t y = 0; y < std::size_t(info.height); ++y) {
        const std::uint8_t* row = stored_row(block, info, y);
        std::uint32_t* target = out + y * stride;
        // Bytes are stored blue, green, red; the padding is skipped because each row's start is
        // computed anew.
        for (std::size_t x = 0; x < width; ++x, row += 3)
            target[x] = argb(row[2], row[1], row[0]);
    }
}

// 16 and 32 bits, through the block's bit-field masks or the depth's own.
void unpack_masked(const DibBlock& block, const BitmapInfoHeader& info, std::uint32_t* out,
                   std::size_t stride)
{
    const std::size_t width = std::size_t(info.width);
    const std::size_t height = std::size_t(info.height);
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F}; // 16 bits: 5-5-5
    if (info.bit_count == 32)
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    // Masks in the block take precedence over the defaults, for instance 0xF800, 0x07E0 and 0x001F
    // for 5-6-5.
    if (info.compression == DibBitFields)
        for (int i = 0; i < 3; ++i)
            masks[i] = get32(block.ColorTable() + 4 * i);
    if (info.bit_count == 32 && masks[0] == 0xFF0000 && masks[1] == 0x00FF00 &&
        masks[2] == 0x0000FF) {
        // The stored bytes are the colour already.
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = stored_row(block, info, y);
            std::uint32_t* target = out + y * stride;
            // The fourth byte is not used as alpha; the pixel is made opaque.
            for (std::size_t x = 0; x < width; ++x)
                target[x] = 0xFF000000u | (get32(row + 4 * x) & 0xFFFFFFu);
        }
        return;
    }
    // The scales are made once, outside the loops, as each may build a table of up to 65536
    // entries.
    const ChannelScale red(masks[0]), green(masks[1]), blue(masks[2]);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = stored_row(block, info, y);
        std::uint32_t* target = out + y * stride;
        if (info.bit_count == 16) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = get16(row + 2 * x);
                target[x] = argb(red(pixel), green(pixel), blue(pixel));
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = get32(row + 4 * x);
                target[x] = argb(red(pixel), green(pixel), blue(pixel));
            }
        }
    }
}

} // namespace

// A non-null `index_palette` also says how to read the table: two-byte indices instead of
// four-byte colours. It must be given exactly when the table was filled with DibPalColors.
void DibColorLookup(const DibBlock& block, const LogicalPalette* index_palette,
                    std::uint32_t (&lut)[256])
{
    // Black in advance covers pixel values beyond the table, indices beyond the palette, and
    // blocks that are refused below.
    std::fill(std::begin(lut), std::end(lut), argb(0, 0, 0));
    if (!block.IsValid())
        return;
    const BitmapInfoHeader info = block.GetInfo();
    if (info.bit_count > 8)
        return;
    const std::uint8_t* table = color_entries(block, info);
    const std::uint32_t colours = std::min<std::uint32_t>(DibColorCount(info), 256);
    for (std::uint32_t i = 0; i < colours; ++i) {
        if (index_palette) {
            const std::uint16_t index = get16(table + 2 * i);
            if (index < index_palette->entries.size()) {
                const PaletteEntry& e = index_palette->entries[index];
                lut[i] = argb(e.red, e.green, e.blue);
            }
        } else {
            lut[i] = argb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        }
    }
}

// `stride` counts pixels, here bytes; `out` needs (height - 1) x stride + width of them. Bytes
// between the rows are not written.
bool DibToIndices(const DibBlock& block, std::uint8_t* out, std::size_t stride)
{
    if (!block.IsValid() || !out)
        return false;
    const BitmapInfoHeader info = block.GetInfo();
    if (info.bit_count > 8 || stride < std::size_t(info.width))
        return false;
    unpack_indexed(block, info, out, stride, [](std::uint8_t value) { return value; },
                   [](const std::uint8_t* row, std::uint8_t* target, std::size_t count) {
                       std::memcpy(target, row, count);
                   });
    return true;
}

bool DibToArgb(const DibBlock& block, const LogicalPalette* index_palette,
               std::vector<std::uint32_t>& out)
{
    if (!block.IsValid())
        return false;
    const BitmapInfoHeader info = block.GetInfo();
    const std::size_t width = std::size_t(info.width);
    try {
        out.resize(width * std::size_t(info.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return DibToArgb(block, index_palette, out.data(), width);
}

// Up to 8 bits the colours are worked out once for the 256 values, and each pixel is then a table
// access; deeper pixels carry their colour themselves and ignore the palette.
bool DibToArgb(const DibBlock& block, const LogicalPalette* index_palette, std::uint32_t* out,
               std::size_t stride)
{
    if (!block.IsValid() || !out)
        return false;
    const BitmapInfoHeader info = block.GetInfo();
    if (stride < std::size_t(info.width))
        return false;
    if (info.bit_count <= 8) {
        std::uint32_t lut[256];
        DibColorLookup(block, index_palette, lut);
        unpack_indexed(block, info, out, stride, [&lut](std::uint8_t value) { return lut[value]; },
                       [&lut](const std::uint8_t* row, std::uint32_t* target, std::size_t count) {
                           lookup_bytes(row, target, count, lut);
                       });
    } else if (info.bit_count == 24) {
        unpack_24(block, info, out, stride);
    } else {
        unpack_masked(block, info, out, stride);
    }
    return true;
}
