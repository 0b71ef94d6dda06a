#pragma once

// Small BMP files made byte by byte, so that each test can set the one field it is about.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace bmp_fixtures {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

inline void put16(Bytes& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void put32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

struct BmpLayout
{
    std::uint32_t header_size = 40; // 12 (core), 40, 108, 124, or anything to test refusal
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t clr_used = 0;           // as written into the header
    std::uint32_t size_image = 0;         // as written; 0 stays 0
    std::vector<Rgb> colours;             // the colour table, red-green-blue
    std::array<std::uint32_t, 3> masks{}; // bit fields: after a 40-byte header, or inside a larger
    Bytes pixels;                         // the pixel data as stored
    bool file_header = true;              // false: a bare DIB
    std::uint32_t gap = 0;                // bytes between the colour table and the pixel data
    bool pixel_offset = true;             // false: the file header gives offset 0
};

inline Bytes MakeBmp(const BmpLayout& layout)
{
    const bool core = layout.header_size == 12;
    const std::size_t entry = core ? 3 : 4;
    const bool masks_after = layout.compression == 3 && layout.header_size == 40;
    const std::size_t table = layout.colours.size() * entry + (masks_after ? 12 : 0);
    // Sizes no reader knows get the largest known header's room, so that the file stays small.
    const std::size_t header = std::clamp<std::size_t>(layout.header_size, 12, 124);
    const std::size_t offset = (layout.file_header ? 14 : 0) + header + table + layout.gap;

    Bytes out;
    if (layout.file_header) {
        out.push_back('B');
        out.push_back('M');
        put32(out, std::uint32_t(offset + layout.pixels.size()));
        put32(out, 0);
        put32(out, layout.pixel_offset ? std::uint32_t(offset) : 0);
    }
    const std::size_t header_start = out.size();
    put32(out, layout.header_size);
    if (core) {
        put16(out, std::uint32_t(layout.width));
        put16(out, std::uint32_t(layout.height));
        put16(out, 1);
        put16(out, layout.bits);
    } else {
        put32(out, std::uint32_t(layout.width));
        put32(out, std::uint32_t(layout.height));
        put16(out, 1);
        put16(out, layout.bits);
        put32(out, layout.compression);
        put32(out, layout.size_image);
        put32(out, 2835);
        put32(out, 2835);
        put32(out, layout.clr_used);
        put32(out, 0);
        if (layout.header_size >= 52)
            for (std::uint32_t mask : layout.masks)
                put32(out, mask);
    }
    out.resize(header_start + header, 0);
    if (masks_after)
        for (std::uint32_t mask : layout.masks)
            put32(out, mask);
    for (const Rgb& c : layout.colours) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        if (!core)
            out.push_back(0);
    }
    out.resize(out.size() + layout.gap, 0xEE);
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    return out;
}

// Pixel data of `rows` (top row first), `depth` bits a value, packed and padded as a DIB stores
// them: bottom-up, each row to 4 bytes.
inline Bytes PackRows(const std::vector<std::vector<std::uint8_t>>& rows, int depth)
{
    Bytes out;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        Bytes packed((row->size() * std::size_t(depth) + 31) / 32 * 4, 0);
        for (std::size_t x = 0; x < row->size(); ++x) {
            if (depth == 8) {
                packed[x] = (*row)[x];
            } else {
                const std::size_t bit = x * std::size_t(depth);
                packed[bit / 8] |= std::uint8_t((*row)[x] << (8 - depth - bit % 8));
            }
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

// The pixels that a BMP reader shows for `layout` (uncompressed, 40-byte header), as 0xAARRGGBB,
// opaque, top row first, worked out pixel by pixel from the stored bytes: the value at bit x x
// depth of its row for indexed depths, looked up in the colour table or, with `index_colours`,
// in those colours through the table's 16-bit indices (what is beyond either reads black);
// little-endian words split by the masks (5-5-5 or 8-8-8 unless bit fields give them) and scaled
// as value x 255 / largest value in 32-bit arithmetic for 16 and 32 bits; blue-green-red bytes
// for 24 bits.
inline std::vector<std::uint32_t> ReferenceArgb(const BmpLayout& layout,
                                                const std::vector<Rgb>* index_colours = nullptr)
{
    const auto argb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    };
    const std::size_t width = std::size_t(layout.width), height = std::size_t(layout.height);
    const std::size_t depth = layout.bits;
    const std::size_t row_bytes = (width * depth + 31) / 32 * 4;
    Bytes table;
    for (const Rgb& c : layout.colours)
        table.insert(table.end(), {c[2], c[1], c[0], 0});
    const std::size_t entries = layout.clr_used != 0 ? layout.clr_used : std::size_t(1) << depth;
    std::array<std::uint32_t, 3> masks = depth == 16
                                             ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                             : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    if (layout.compression == 3)
        masks = layout.masks;
    const auto scaled = [](std::uint32_t pixel, std::uint32_t mask) -> std::uint32_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const std::uint32_t value = (pixel & mask) >> shift;
        return std::uint32_t(value * 255u) / (mask >> shift);
    };

    std::vector<std::uint32_t> out;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = layout.pixels.data() + (height - 1 - y) * row_bytes;
        for (std::size_t x = 0; x < width; ++x) {
            if (depth <= 8) {
                const std::size_t bit = x * depth;
                const std::size_t value =
                    (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                std::uint32_t colour = argb(0, 0, 0);
                if (value < entries && index_colours) {
                    const std::size_t index = table[2 * value] | (table[2 * value + 1] << 8);
                    if (index < index_colours->size()) {
                        const Rgb& c = (*index_colours)[index];
                        colour = argb(c[0], c[1], c[2]);
                    }
                } else if (value < entries) {
                    colour = argb(table[4 * value + 2], table[4 * value + 1], table[4 * value]);
                }
                out.push_back(colour);
            } else if (depth == 24) {
                out.push_back(argb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
            } else {
                std::uint32_t pixel = 0;
                for (std::size_t k = 0; k < depth / 8; ++k)
                    pixel |= std::uint32_t(row[depth / 8 * x + k]) << (8 * k);
                out.push_back(argb(scaled(pixel, masks[0]), scaled(pixel, masks[1]),
                                   scaled(pixel, masks[2])));
            }
        }
    }
    return out;
}

// A bitmap to convert, and the colours that its table indexes when the table holds indices.
struct ConversionCase
{
    std::string name;
    BmpLayout layout;
    std::vector<Rgb> index_colours; // empty: the table holds colours
};

// Uncompressed bitmaps of every depth with random pixel bytes (row padding included): widths
// that end inside a byte or a word, colour tables shorter than the depth addresses, tables of
// indices, and the bit-field masks of the common layouts beside narrow, wide, scattered and
// empty ones.
inline std::vector<ConversionCase> ConversionCases()
{
    std::vector<ConversionCase> cases;
    std::uint32_t seed = 1;
    const auto random_bytes = [&seed](std::size_t count) {
        Bytes bytes(count);
        for (std::uint8_t& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = std::uint8_t(seed >> 16);
        }
        return bytes;
    };
    const auto random_colours = [&](std::size_t count) {
        std::vector<Rgb> colours(count);
        const Bytes bytes = random_bytes(3 * count);
        for (std::size_t i = 0; i < count; ++i)
            colours[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
        return colours;
    };
    const auto add = [&](std::string name, std::uint16_t bits, int width,
                         int height) -> BmpLayout& {
        BmpLayout layout;
        layout.width = width, layout.height = height, layout.bits = bits;
        layout.pixels =
            random_bytes((std::size_t(width) * bits + 31) / 32 * 4 * std::size_t(height));
        name += ", " + std::to_string(bits) + " bits, " + std::to_string(width) + " x " +
                std::to_string(height);
        cases.push_back({name, layout, {}});
        return cases.back().layout;
    };

    const int widths[] = {1, 2, 3, 5, 7, 8, 9, 13, 31, 33, 100};
    for (std::uint16_t bits : {1, 4, 8}) {
        const std::uint32_t addressed = 1u << bits;
        for (int width : widths) {
            const int height = width % 2 ? 3 : 2;
            BmpLayout& full = add("full table", bits, width, height);
            full.colours = random_colours(addressed);
            full.clr_used = addressed;
            BmpLayout& unstated = add("table size unstated", bits, width, height);
            unstated.colours = random_colours(addressed);
            BmpLayout& short_table = add("short table", bits, width, height);
            short_table.colours = random_colours(addressed / 2 + 1 - (bits == 1));
            short_table.clr_used = std::uint32_t(short_table.colours.size());
        }
        for (int width : {3, 9, 33}) {
            // A table of 16-bit indices, two to an entry's four bytes (the rest of the table
            // unused), some beyond the colours they index.
            BmpLayout& indexed = add("indices", bits, width, 2);
            indexed.clr_used = addressed;
            indexed.colours.assign(addressed, Rgb{});
            const auto index = [addressed](std::uint32_t i) {
                return std::uint8_t(i * 7 % (addressed + 3));
            };
            for (std::uint32_t i = 0; i < addressed; i += 2)
                indexed.colours[i / 2] = {index(i + 1), 0, index(i)};
            cases.back().index_colours = random_colours(addressed);
        }
    }

    for (int width : {1, 3, 5, 100}) {
        add("true colour", 24, width, 3);
        add("default 5-5-5", 16, width, 3);
        add("default 8-8-8", 32, width, 3);
    }
    const struct
    {
        const char* name;
        std::uint16_t bits;
        std::array<std::uint32_t, 3> masks;
    } fields[] = {
        {"5-6-5", 16, {0xF800, 0x07E0, 0x001F}},
        {"4-4-4", 16, {0x0F00, 0x00F0, 0x000F}},
        {"one wide channel", 16, {0xFFFF, 0x0000, 0x0001}},
        {"scattered bits", 16, {0x8421, 0x4210, 0x2108}},
        {"no masks", 16, {0, 0, 0}},
        {"8-8-8 swapped", 32, {0x0000FF, 0x00FF00, 0xFF0000}},
        {"10-10-10", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}},
        {"high byte and wide", 32, {0xFF000000, 0x00FFFFFF, 0x00000000}},
        {"whole word", 32, {0xFFFFFFFF, 0x0000F000, 0x00010000}},
    };
    for (const auto& f : fields)
        for (int width : {3, 7}) {
            BmpLayout& layout = add(f.name, f.bits, width, 3);
            layout.compression = 3;
            layout.masks = f.masks;
        }
    return cases;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder of the test's own, removed afterwards.
class ScratchFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("lindral_bmp_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                  "_" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
};

} // namespace bmp_fixtures
