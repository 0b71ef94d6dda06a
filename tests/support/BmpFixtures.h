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
