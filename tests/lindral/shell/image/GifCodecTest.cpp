/*
 * Tests the GIF reader and writer against each other, against Qt's reader and against hand-built
 * files. Round trips pack random or patterned pixels into a bottom-up bitmap, write it and compare
 * what is read back. For files the writer would never produce, LzwCodes spells out single codes
 * and make_gif puts header, tables and image data around them. Further tests check limits, cut
 * files, failed writes, pipes and threads. Random data come from fixed seeds, so a failure
 * repeats.
 */
#include <shell/image/GifCodec.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The folder is a macro that the build must define.
fs::path data_folder()
{
    return fs::path(GIF_FIXTURES_DIR);
}

// Qt reads GIF through a plugin that may not be installed, so comparisons with Qt ask here first.
bool qt_reads_gif()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

// A scratch folder of the test's own, removed afterwards.
class GifCodecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders. The folder is emptied first in case an earlier process with the same id left
        // one behind.
        folder = fs::temp_directory_path() /
                 ("gif_codec_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

std::array<GifColor, 256> random_palette(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    // Entries from count on stay black. The round trip relies on this, since it expects black
    // beyond the image's own colours.
    std::array<GifColor, 256> palette{};
    for (int i = 0; i < count; ++i)
        palette[i] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    return palette;
}

// The patterns load the encoder in different ways: noise hardly compresses and fills the code
// table quickly, runs gives diagonal bands five pixels wide, and constant builds ever longer
// strings of one index.
enum class Pattern { noise, runs, constant };

// width x height indices below 2^depth, top row first.
Bytes make_pixels(int width, int height, int depth, Pattern pattern, unsigned seed)
{
    std::mt19937 rng(seed);
    int colours = 1 << depth;
    Bytes pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value = 0;
            switch (pattern) {
            case Pattern::noise:
                value = int(rng() % colours);
                break;
            case Pattern::runs:
                value = (x / 5 + y) % colours;
                break;
            case Pattern::constant:
                // The highest index has all its bits set, so a pixel packed at the wrong place or
                // width shows.
                value = colours - 1;
                break;
            }
            pixels[std::size_t(y) * width + x] = std::uint8_t(value);
        }
    return pixels;
}

// The pixels packed at `depth` into the rows of a bottom-up DIB (rows padded to 4 bytes).
struct PackedDib
{
    Bytes bytes;
    std::size_t stride = 0;

    GifPixelView view(int width, int height, int depth) const
    {
        // The view starts at the top row, which is the last in memory, and goes down the image
        // with a negative stride. For 3 x 2 at 8 bits that is byte 4 and stride -4. It only points
        // into bytes, so the PackedDib must outlive it.
        return {bytes.data() + (height - 1) * stride, -std::ptrdiff_t(stride), width, height,
                depth};
    }
};

PackedDib pack_bottom_up(const Bytes& pixels, int width, int height, int depth)
{
    PackedDib dib;
    // Rounds the row up to whole 32-bit units: 33 one-bit pixels give (33 + 31) / 32 * 4 = 8
    // bytes.
    dib.stride = (std::size_t(width) * depth + 31) / 32 * 4;
    // The rows must start as zeros, because pixels below 8 bits are added with OR.
    dib.bytes.assign(dib.stride * height, 0);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the input is the top one and goes last in memory.
        std::uint8_t* row = dib.bytes.data() + (height - 1 - y) * dib.stride;
        for (int x = 0; x < width; ++x) {
            // The left pixel takes the high bits. At 4 bits, 9 and then 3 make 0x90 and then 0x93;
            // at 1 bit, pixel 0 is bit 7. A value must be below 2^depth or it would spill into its
            // neighbour.
            std::uint8_t v = pixels[std::size_t(y) * width + x];
            if (depth == 8)
                row[x] = v;
            else if (depth == 4)
                row[x / 2] |= (x & 1) ? v : std::uint8_t(v << 4);
            else
                row[x / 8] |= std::uint8_t(v << (7 - x % 8));
        }
    }
    return dib;
}

Bytes read_file(const fs::path& path)
{
    // Binary mode keeps every byte as it is. A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Compares our decoded image with what Qt's own GIF reader makes of the same bytes: the colour
// of every pixel, and light grey where Qt sees a transparent pixel.
void expect_same_as_qt(const GifImage& ours, const Bytes& file)
{
    QImage theirs = QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())), "GIF");
    // ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_FALSE(theirs.isNull());
    ASSERT_EQ(theirs.width(), ours.width);
    ASSERT_EQ(theirs.height(), ours.height);
    int differences = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            // Qt gives transparent pixels an alpha of 0, while our reader keeps their index and
            // gives it light grey in the palette. The two are therefore compared by colour and not
            // by index.
            QRgb want = theirs.pixel(x, y);
            GifColor got = ours.palette[ours.pixels[std::size_t(y) * ours.width + x]];
            GifColor expected = qAlpha(want) == 0
                                    ? GifColor{192, 192, 192}
                                    : GifColor{std::uint8_t(qRed(want)), std::uint8_t(qGreen(want)),
                                               std::uint8_t(qBlue(want))};
            // The count goes up for every pixel that differs, but only the first three are named,
            // so a wholly wrong image does not flood the log.
            if (!(got == expected) && ++differences <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from Qt's";
        }
    EXPECT_EQ(differences, 0);
}

// Codes packed least significant bit first at the width a GIF decoder reads them with, for
// image data that no encoder of ours would write.
class LzwCodes
{
public:
    explicit LzwCodes(int code_size) : code_size(code_size) { reset(); }

    // The clear code itself still goes out at the old width; only then does the width fall back.
    // Code size 2 makes 4 the clear code, 5 the end code and 6 the first one free for strings.
    LzwCodes& clear() { return put(1 << code_size).reset(); }
    LzwCodes& end() { return put((1 << code_size) + 1); }
    // A data code: defines the next table entry unless it follows a clear.
    LzwCodes& code(int value)
    {
        put(value);
        // An entry is the previous string plus the first pixel of the current one, so the first
        // code after a clear defines nothing. Codes have at most 12 bits, so the table ends at
        // 4096 entries.
        if (!after_clear && next_free < 4096)
            ++next_free;
        after_clear = false;
        // The width grows as soon as the next free code no longer fits. At code size 2, codes 1,
        // 2, 3 after a clear move next_free from 6 to 8, and from then on codes take 4 bits
        // instead of 3. At 12 bits the width stays.
        if (next_free == (1 << bits) && bits < 12)
            ++bits;
        return *this;
    }
    // Counts the root, clear and end codes too, so a full table gives 4096.
    int defined() const { return next_free; }

    // The image data: the code size byte, the sub-blocks and the terminator.
    Bytes data() const
    {
        // Works on a copy, so the object is unchanged and could take more codes. Bits still held
        // become a last byte whose upper bits are zero.
        Bytes packed = bytes;
        if (held > 0)
            packed.push_back(std::uint8_t(accumulator));
        Bytes out{std::uint8_t(code_size)};
        // A sub-block's length is one byte, so it holds at most 255 bytes. 300 bytes become blocks
        // of 255 and 45.
        for (std::size_t at = 0; at < packed.size(); at += 255) {
            std::size_t n = std::min<std::size_t>(255, packed.size() - at);
            out.push_back(std::uint8_t(n));
            out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
        }
        // A block of length zero ends the image data.
        out.push_back(0);
        return out;
    }

private:
    LzwCodes& reset()
    {
        // Codes start one bit wider than the pixels, which leaves room for the clear and end
        // codes. The first free code comes right after those two.
        bits = code_size + 1;
        next_free = (1 << code_size) + 2;
        after_clear = true;
        return *this;
    }
    LzwCodes& put(int value)
    {
        // A new code goes above the bits already held. At code size 2, clear (4), 1 and 2 make 4 +
        // 8 + 128 = 0x8C, which goes out as one byte with one bit left over. At most 7 bits wait
        // and 12 are added, so 32 bits are always enough.
        accumulator |= std::uint32_t(value) << held;
        held += bits;
        while (held >= 8) {
            bytes.push_back(std::uint8_t(accumulator));
            accumulator >>= 8;
            held -= 8;
        }
        return *this;
    }

    int code_size;
    int bits = 0;
    // The code that the next entry will get.
    int next_free = 0;
    bool after_clear = true;
    // The lowest `held` bits wait for output; between calls there are fewer than 8 of them.
    std::uint32_t accumulator = 0;
    int held = 0;
    Bytes bytes;
};

// Describes a file with one image as large as its logical screen. Nothing is checked, so tests can
// also ask for sizes and data that a reader has to refuse.
struct GifParts
{
    int width = 1;
    int height = 1;
    std::vector<GifColor> global_table; // a power of two from 2 to 256 entries, or none
    std::vector<GifColor> local_table;
    int transparent = -1; // a graphic control extension when >= 0
    bool interlaced = false;
    Bytes data; // code size byte, sub-blocks, terminator
};

// Writes the low byte first, as GIF does: 1000 becomes 0xE8 0x03. Bits above the sixteenth are
// dropped.
void put16(Bytes& out, int value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// GIF states a table size as n for 2^(n + 1) entries: 2 gives 0, 8 gives 2 and 256 gives 7.
std::uint8_t table_bits(std::size_t entries)
{
    std::uint8_t bits = 0;
    while ((2u << bits) < entries)
        ++bits;
    return bits;
}

// Puts the parts in the order a reader expects: signature, screen size and flags, global table,
// optional graphic control, image descriptor, local table, image data and trailer. Without a
// graphic control the image descriptor follows the global table directly, a place that some tests
// rely on to insert blocks.
Bytes make_gif(const GifParts& parts)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, parts.width);
    put16(out, parts.height);
    // The high bit announces a global table and the low three bits give its size.
    out.push_back(parts.global_table.empty() ? 0 : 0x80 | table_bits(parts.global_table.size()));
    out.push_back(0);
    out.push_back(0);
    for (GifColor c : parts.global_table)
        out.insert(out.end(), {c.red, c.green, c.blue});
    if (parts.transparent >= 0)
        out.insert(out.end(), {'!', 0xF9, 4, 1, 0, 0, std::uint8_t(parts.transparent), 0});
    out.push_back(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, parts.width);
    put16(out, parts.height);
    // 0x40 marks interlaced lines, and 0x80 announces a local table with its size in the low bits.
    std::uint8_t packed = parts.interlaced ? 0x40 : 0;
    if (!parts.local_table.empty())
        packed |= 0x80 | table_bits(parts.local_table.size());
    out.push_back(packed);
    for (GifColor c : parts.local_table)
        out.insert(out.end(), {c.red, c.green, c.blue});
    out.insert(out.end(), parts.data.begin(), parts.data.end());
    out.push_back(';');
    return out;
}

// Image data that spell out `pixels` one root code each.
Bytes root_codes(const Bytes& pixels, int code_size = 8)
{
    // Each pixel gets a code of its own, so the result does not depend on an encoder's choice of
    // strings. The decoder still defines an entry for nearly every code, so the width grows as
    // usual.
    LzwCodes codes(code_size);
    codes.clear();
    for (std::uint8_t p : pixels)
        codes.code(p);
    return codes.end().data();
}

std::vector<GifColor> colours(int count, unsigned seed, bool allow_white = false)
{
    std::array<GifColor, 256> palette = random_palette(count, seed);
    std::vector<GifColor> table(palette.begin(), palette.begin() + count);
    // White is moved to (255, 255, 254), so that a pure white entry found later must have been put
    // there by the decoder.
    for (GifColor& c : table)
        if (!allow_white && c == GifColor{255, 255, 255})
            c.blue = 254;
    return table;
}

GifReadResult decode(const Bytes& file)
{
    return DecodeGif(file.data(), file.size());
}

} // namespace

// Pixels go in bottom-up, packed and padded, and must come back top row first with one index per
// byte. The sizes include odd widths that end inside a byte, heights too small for all interlace
// passes, and noise large enough to use up the code table.
TEST_F(GifCodecTest, WrittenImagesReadBackWithTheirPixelsAndPalette)
{
    const struct
    {
        int width, height, depth;
        bool interlaced;
        Pattern pattern;
    } cases[] = {
        {1, 1, 8, false, Pattern::noise},     {3, 2, 8, false, Pattern::noise},
        {5, 7, 8, true, Pattern::noise},      {13, 9, 8, true, Pattern::runs},
        {37, 23, 8, false, Pattern::runs},    {37, 23, 8, true, Pattern::constant},
        {3, 5, 4, false, Pattern::noise},     {7, 4, 4, true, Pattern::noise},
        {21, 17, 4, true, Pattern::runs},     {1, 3, 1, true, Pattern::noise},
        {9, 2, 1, false, Pattern::noise},     {33, 19, 1, true, Pattern::runs},
        {250, 130, 8, false, Pattern::noise}, // fills the code table again and again
        {301, 99, 8, true, Pattern::noise},   {999, 3, 1, false, Pattern::constant},
    };
    // Raised before each use, so pixels and palette differ within a case and from one case to the
    // next.
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", " << c.depth
                                          << " bits, interlaced " << c.interlaced);
        int count = 1 << c.depth;
        Bytes pixels = make_pixels(c.width, c.height, c.depth, c.pattern, ++seed);
        std::array<GifColor, 256> palette = random_palette(count, ++seed);
        PackedDib dib = pack_bottom_up(pixels, c.width, c.height, c.depth);
        fs::path path = folder / "round_trip.gif";

        ASSERT_EQ(WriteGifFile(path.string(), dib.view(c.width, c.height, c.depth), palette, count,
                               c.interlaced),
                  GifStatus::ok);
        GifReadResult read = ReadGifFile(path.string());
        ASSERT_TRUE(read.ok()) << read.description();
        EXPECT_EQ(read.image.width, c.width);
        EXPECT_EQ(read.image.height, c.height);
        EXPECT_EQ(read.image.interlaced, c.interlaced);
        EXPECT_EQ(read.image.pixels, pixels);
        EXPECT_EQ(read.image.transparent_index, -1);
        // The file always carries 256 entries; those beyond the image's own are black.
        EXPECT_EQ(read.image.color_count, 256);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(read.image.palette[i], i < count ? palette[i] : GifColor{}) << "entry " << i;
        // Qt's reader puts the lines of interlaced images under 5 rows into the wrong rows
        // (Pillow reads them as we do), so it is no witness for those.
        if (qt_reads_gif() && !(c.interlaced && c.height < 5))
            expect_same_as_qt(read.image, read_file(path));
    }
}

TEST_F(GifCodecTest, WrittenFileIsGif87aWithAllCodesInSubBlocksOf254Bytes)
{
    GifImage image;
    image.width = 120;
    image.height = 90;
    image.pixels = make_pixels(120, 90, 8, Pattern::noise, 7);
    image.palette = random_palette(256, 8);
    image.color_count = 256;
    Bytes file;
    ASSERT_EQ(EncodeGif(image, file), GifStatus::ok);

    // Before the first sub-block come 13 bytes of header, 768 of colour table, 10 of image
    // descriptor and 1 for the code size.
    ASSERT_GT(file.size(), 13u + 768 + 10 + 1);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    // The high bit says that a global table follows, and the low three bits, 7, give its 2^8 = 256
    // entries.
    EXPECT_EQ(file[10], 0xE7);
    EXPECT_EQ(file[13 + 768], ',');
    EXPECT_EQ(file[13 + 768 + 9], 0); // no local table, not interlaced
    EXPECT_EQ(file[13 + 768 + 10], 8);
    std::vector<int> sizes;
    // Walks the sub-blocks by their own length bytes, starting at offset 792, until the zero that
    // ends them.
    std::size_t at = 13 + 768 + 11;
    while (at < file.size() && file[at] != 0) {
        sizes.push_back(file[at]);
        at += file[at] + 1;
    }
    // At least three blocks, so that the loop below finds two or more that have to be full.
    ASSERT_GE(sizes.size(), 3u);
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], 254) << "block " << i;
    EXPECT_GT(sizes.back(), 0);
    EXPECT_LT(sizes.back(), 254);
    // After the blocks there is just the zero terminator and the trailer.
    ASSERT_EQ(at + 2, file.size());
    EXPECT_EQ(file[at + 1], ';');
}

// With a transparent index the palette always grows to 256 entries. Places beyond the table become
// white; a full table without white loses its entry 255 to it, while one that has white at 100
// keeps all its colours. Pixels keep their index even if it lies beyond the table, such as 10 with
// 4 colours.
TEST_F(GifCodecTest, TransparentIndexReadsAsLightGreyWithWhiteAround)
{
    const GifColor grey{192, 192, 192};
    const GifColor white{255, 255, 255};
    const struct
    {
        const char* name;
        int table_count;
        int white_at; // -1: no white in the table
        int transparent;
    } cases[] = {
        {"16 colours", 16, -1, 3},
        {"4 colours, index beyond the table", 4, -1, 10},
        {"256 colours without white", 256, -1, 7},
        {"256 colours with white", 256, 100, 7},
        {"256 colours without white, transparent 255", 256, -1, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GifColor> table = colours(c.table_count, 30);
        if (c.white_at >= 0)
            table[c.white_at] = white;
        GifParts parts;
        parts.width = 4;
        parts.global_table = table;
        parts.transparent = c.transparent;
        Bytes pixels{0, std::uint8_t(c.transparent), 1, std::uint8_t(c.transparent)};
        parts.data = root_codes(pixels);

        GifReadResult read = decode(make_gif(parts));
        ASSERT_TRUE(read.ok()) << read.description();
        EXPECT_EQ(read.image.transparent_index, c.transparent);
        EXPECT_EQ(read.image.pixels, pixels); // the index stays; only its colour changes
        EXPECT_EQ(read.image.color_count, 256);
        for (int i = 0; i < 256; ++i) {
            GifColor want = i < c.table_count ? table[i] : white;
            if (i == 255 && c.white_at < 0)
                want = white;
            // Checked last because grey wins: if the transparent index is 255, that entry is grey
            // although white would go there.
            if (i == c.transparent)
                want = grey;
            EXPECT_EQ(read.image.palette[i], want) << "entry " << i;
        }
    }
}

// Without transparency nothing is added to the palette, and a local table replaces the global one
// entirely. A file without any table still decodes, with a colour count of 0.
TEST_F(GifCodecTest, WithoutTransparencyThePaletteHasTheFilesColourCount)
{
    std::vector<GifColor> global = colours(8, 40);
    std::vector<GifColor> local = colours(4, 41);
    const struct
    {
        const char* name;
        bool global, local, control_without_flag;
        int count;
    } cases[] = {
        {"global table", true, false, false, 8},
        {"local table over the global one", true, true, false, 4},
        {"graphic control without the transparency flag", true, false, true, 8},
        {"no table at all", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifParts parts;
        parts.width = 3;
        if (c.global)
            parts.global_table = global;
        if (c.local)
            parts.local_table = local;
        parts.data = root_codes({0, 1, 2});
        Bytes file = make_gif(parts);
        if (c.control_without_flag) {
            // A graphic control extension naming index 2 but without its transparency flag.
            const std::uint8_t control[] = {'!', 0xF9, 4, 0, 0, 0, 2, 0};
            // The extension goes between the global table and the image descriptor, as it applies
            // to the image that follows it.
            file.insert(file.begin() + 13 + 3 * global.size(), std::begin(control),
                        std::end(control));
        }
        GifReadResult read = decode(file);
        ASSERT_TRUE(read.ok()) << read.description();
        EXPECT_EQ(read.image.transparent_index, -1);
        EXPECT_EQ(read.image.color_count, c.count);
        const std::vector<GifColor>& table = c.local ? local : global;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(read.image.palette[i], table[i]) << "entry " << i;
    }
}

// These files were not made by our writer, so an error that our reader and writer share would show
// here.
TEST_F(GifCodecTest, FilesOfAnotherEncoderReadLikeQtReadsThem)
{
    if (!qt_reads_gif())
        GTEST_SKIP() << "Qt has no GIF reader here";
    const struct
    {
        const char* file;
        int width, height, transparent;
        bool interlaced;
    } cases[] = {
        {"pillow_8bit.gif", 37, 23, -1, false},
        {"pillow_8bit_interlaced.gif", 19, 21, -1, true},
        {"pillow_4bit_transparent.gif", 13, 11, 5, false},
        {"pillow_1bit.gif", 29, 7, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path path = data_folder() / c.file;
        GifReadResult read = ReadGifFile(path.string());
        ASSERT_TRUE(read.ok()) << read.description();
        EXPECT_EQ(read.image.width, c.width);
        EXPECT_EQ(read.image.height, c.height);
        EXPECT_EQ(read.image.transparent_index, c.transparent);
        EXPECT_EQ(read.image.interlaced, c.interlaced);
        expect_same_as_qt(read.image, read_file(path));
    }
}

TEST_F(GifCodecTest, MalformedFilesFailWithTheirReason)
{
    GifParts good;
    good.width = 2;
    good.global_table = colours(2, 50);
    good.data = root_codes({0, 1});
    Bytes valid = make_gif(good);
    // Every case below is made from these parts or bytes, so they must be readable to begin with.
    ASSERT_TRUE(decode(valid).ok());
    const std::size_t image_at = 13 + 6; // after the header and its 2-entry table

    // Builds a file from the good parts with one change, so the rest of it stays valid.
    auto with = [&](auto change) {
        GifParts parts = good;
        change(parts);
        return make_gif(parts);
    };
    // Puts bytes in at a position of the valid file. Any cut_to other than zero leaves off the
    // rest of that file after them, so the file ends with the inserted bytes.
    auto spliced = [&](std::size_t at, Bytes insert, std::size_t cut_to = 0) {
        Bytes file(valid.begin(), valid.begin() + at);
        // GCC 12 warns falsely here: inlined, vector::insert's move of the bytes already held
        // into a larger block seems to it to read past them (it also reports that as a read
        // from a region of no bytes).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
        file.insert(file.end(), insert.begin(), insert.end());
#pragma GCC diagnostic pop
        if (!cut_to)
            file.insert(file.end(), valid.begin() + at, valid.end());
        return file;
    };
    // The cuts follow the layout: 16 bytes hold the header and one of the two colours, and
    // image_at + 5 ends inside the 10-byte descriptor. 16385 x 1 has few pixels and is refused for
    // its width alone.
    const struct
    {
        const char* name;
        Bytes file;
        GifStatus want;
    } cases[] = {
        {"empty", {}, GifStatus::not_gif},
        {"three bytes", {'G', 'I', 'F'}, GifStatus::not_gif},
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I'}, GifStatus::not_gif},
        {"signature only", {'G', 'I', 'F', '8', '9', 'a'}, GifStatus::truncated},
        {"half a colour table", Bytes(valid.begin(), valid.begin() + 16), GifStatus::truncated},
        {"no block after the table", Bytes(valid.begin(), valid.begin() + image_at),
         GifStatus::truncated},
        {"trailer before any image", spliced(image_at, {';'}, 1), GifStatus::no_image},
        {"unknown block", spliced(image_at, {'x'}), GifStatus::bad_block},
        {"graphic control of 5 bytes", spliced(image_at, {'!', 0xF9, 5, 1, 0, 0, 0, 0, 0}),
         GifStatus::bad_block},
        {"extension without its end", spliced(image_at, {'!', 0xFE, 4, 'a', 'b'}, 1),
         GifStatus::truncated},
        {"image descriptor cut", Bytes(valid.begin(), valid.begin() + image_at + 5),
         GifStatus::truncated},
        {"zero width", with([](GifParts& p) { p.width = 0; }), GifStatus::bad_dimensions},
        {"zero height", with([](GifParts& p) { p.height = 0; }), GifStatus::bad_dimensions},
        {"65535 x 65535", with([](GifParts& p) { p.width = p.height = 65535; }),
         GifStatus::too_large},
        {"16385 x 1", with([](GifParts& p) { p.width = 16385; }), GifStatus::too_large},
        {"16384 x 16384", with([](GifParts& p) { p.width = p.height = 16384; }),
         GifStatus::too_large},
        {"code size 1", with([](GifParts& p) { p.data[0] = 1; }), GifStatus::bad_code_size},
        {"code size 12", with([](GifParts& p) { p.data[0] = 12; }), GifStatus::bad_code_size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifReadResult read = decode(c.file);
        EXPECT_EQ(read.status, c.want) << read.description();
        EXPECT_FALSE(read.ok());
        // The code size stands after the image descriptor, so by the time it is refused the
        // dimensions may already be set; that case is left out here.
        if (c.want != GifStatus::bad_code_size) {
            // Refused before anything was allocated for the image.
            EXPECT_EQ(read.image.width, 0);
            EXPECT_TRUE(read.image.pixels.empty());
        }
    }
}

TEST_F(GifCodecTest, PixelLimitOfTheCallIsHonoured)
{
    GifParts parts;
    parts.width = 100;
    parts.height = 100;
    parts.global_table = colours(2, 60);
    parts.data = root_codes(Bytes(10000, 1));
    Bytes file = make_gif(parts);
    // The image has exactly 10000 pixels: a limit one below refuses it and an equal limit lets it
    // pass.
    EXPECT_EQ(DecodeGif(file.data(), file.size(), 9999).status, GifStatus::too_large);
    EXPECT_EQ(DecodeGif(file.data(), file.size(), 10000).status, GifStatus::ok);
}

TEST_F(GifCodecTest, TruncatedImageDataFailAndKeepTheRowsDecoded)
{
    const int width = 40, height = 30;
    GifImage image;
    image.width = width;
    image.height = height;
    image.pixels = make_pixels(width, height, 8, Pattern::noise, 70);
    image.palette = random_palette(256, 71);
    image.color_count = 256;
    Bytes file;
    ASSERT_EQ(EncodeGif(image, file), GifStatus::ok);

    // Every cut either still holds every pixel or fails; never anything in between.
    for (std::size_t size = 0; size < file.size(); ++size) {
        GifReadResult read = DecodeGif(file.data(), size);
        if (read.ok()) {
            ASSERT_EQ(read.image.pixels, image.pixels) << "cut at " << size;
        } else if (size > 13 + 768 + 11) {
            // The first sub-block starts at 13 + 768 + 11 = 792. Shorter files break off in the
            // signature, table or descriptor and may give another status, so only longer ones must
            // report truncated data.
            ASSERT_EQ(read.status, GifStatus::truncated) << "cut at " << size;
        }
    }
    GifReadResult half = DecodeGif(file.data(), file.size() / 2);
    ASSERT_EQ(half.status, GifStatus::truncated);
    // A truncated image still has all its pixels allocated. Those never reached stay 0, as the
    // check of the last one shows.
    ASSERT_EQ(half.image.pixels.size(), image.pixels.size());
    EXPECT_TRUE(
        std::equal(image.pixels.begin(), image.pixels.begin() + width, half.image.pixels.begin()));
    EXPECT_EQ(half.image.palette, image.palette);
    EXPECT_EQ(half.image.pixels.back(), 0);
}

TEST_F(GifCodecTest, ImageDataThatEndEarlyOrNameUndefinedCodesFail)
{
    // In the last case the codes 1 and 2 define 6 as the string 1 2. Code 7 is then used while it
    // is being defined: it means the previous string, 2, plus its own first pixel, so it gives 2 2
    // and the row is 1 2 2 2. In the others, pixels after the fault stay 0.
    const struct
    {
        const char* name;
        LzwCodes codes;
        GifStatus want;
        Bytes decoded; // of 6 pixels
    } cases[] = {
        {"end code after 3 pixels",
         LzwCodes(2).clear().code(1).code(2).code(3).end(),
         GifStatus::truncated,
         {1, 2, 3, 0, 0, 0}},
        {"terminator after 2 pixels",
         LzwCodes(2).clear().code(1).code(2),
         GifStatus::truncated,
         {1, 2, 0, 0, 0, 0}},
        {"defined code first after a clear",
         LzwCodes(2).clear().code(6).end(),
         GifStatus::bad_code,
         {0, 0, 0, 0, 0, 0}},
        // After a clear and 1 the next code to define is 6: 7 names nothing yet.
        {"code beyond the next one",
         LzwCodes(2).clear().code(1).code(7).end(),
         GifStatus::bad_code,
         {1, 0, 0, 0, 0, 0}},
        {"the code being defined",
         LzwCodes(2).clear().code(1).code(2).code(7).end(),
         GifStatus::ok,
         {1, 2, 2, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifParts parts;
        parts.width = 6;
        parts.global_table = colours(4, 80);
        parts.data = c.codes.data();
        if (c.want == GifStatus::ok) {
            parts.width = 4; // the four pixels fill it
            GifReadResult read = decode(make_gif(parts));
            EXPECT_EQ(read.status, GifStatus::ok) << read.description();
            EXPECT_EQ(read.image.pixels, Bytes(c.decoded.begin(), c.decoded.begin() + 4));
            continue;
        }
        GifReadResult read = decode(make_gif(parts));
        EXPECT_EQ(read.status, c.want) << read.description();
        EXPECT_EQ(read.image.pixels, c.decoded);
    }
}

// Codes 258 to 4095 are free after the clear, and the first code defines nothing, so the table is
// full after 3839 codes. The other 1161 must still decode, without new entries and without a wider
// code.
TEST_F(GifCodecTest, FullCodeTableWithoutClearGoesOnAtTwelveBits)
{
    // 5000 root codes and no clear: the table fills at 4096 and the rest come at 12 bits.
    Bytes pixels(5000);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7);
    LzwCodes codes(8);
    codes.clear();
    for (std::uint8_t p : pixels)
        codes.code(p);
    // Makes sure that the data really fill the table; otherwise the test would prove nothing.
    ASSERT_EQ(codes.defined(), 4096);
    GifParts parts;
    parts.width = 100;
    parts.height = 50;
    parts.global_table = colours(256, 90);
    parts.data = codes.end().data();
    GifReadResult read = decode(make_gif(parts));
    ASSERT_TRUE(read.ok()) << read.description();
    EXPECT_EQ(read.image.pixels, pixels);
}

// The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from 1.
// For height 10 that is 0 8, then 4, then 2 6, then 1 3 5 7 9. In low images some passes are empty
// and must be skipped.
TEST_F(GifCodecTest, InterlacedRowsGoToTheirPasses)
{
    const struct
    {
        int height;
        std::vector<int> rows; // image row of each stored line, in file order
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {4, {0, 2, 1, 3}},
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Bytes stored; // line k holds pixels k, k
        for (int k = 0; k < c.height; ++k)
            stored.insert(stored.end(), {std::uint8_t(k), std::uint8_t(k)});
        GifParts parts;
        parts.width = 2;
        parts.height = c.height;
        parts.interlaced = true;
        parts.global_table = colours(16, 100);
        parts.data = root_codes(stored);
        GifReadResult read = decode(make_gif(parts));
        ASSERT_TRUE(read.ok()) << read.description();
        // Stored line k is filled with index k, so the first pixel of a row tells which line
        // landed there.
        for (int k = 0; k < c.height; ++k)
            EXPECT_EQ(read.image.pixels[std::size_t(c.rows[k]) * 2], k) << "line " << k;
    }
}

TEST_F(GifCodecTest, WriterRefusesWhatItCannotWriteAndCreatesNoFile)
{
    // Twelve bytes are far too few for a width of 65536, so that case has to be refused before the
    // pixels are read. That width also does not fit the 16-bit field of a GIF.
    Bytes pixels(12, 1);
    std::array<GifColor, 256> palette = random_palette(2, 110);
    const struct
    {
        const char* name;
        GifPixelView view;
        GifStatus want;
    } cases[] = {
        {"24 bits", {pixels.data(), 12, 4, 1, 24}, GifStatus::bad_depth},
        {"2 bits", {pixels.data(), 12, 4, 1, 2}, GifStatus::bad_depth},
        {"zero width", {pixels.data(), 12, 0, 1, 8}, GifStatus::bad_dimensions},
        {"width 65536", {pixels.data(), 12, 65536, 1, 8}, GifStatus::bad_dimensions},
        {"no pixels", {nullptr, 12, 4, 1, 8}, GifStatus::bad_dimensions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = folder / "refused.gif";
        EXPECT_EQ(WriteGifFile(path.string(), c.view, palette, 2), c.want);
        // The view is checked before the file is opened, so a refusal leaves nothing on disk.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(GifCodecTest, FileThatCannotBeCreatedIsReported)
{
    Bytes pixels(4, 1);
    GifPixelView view{pixels.data(), 4, 4, 1, 8};
    // The parent folder does not exist, so the same path fails for both writing and reading, each
    // with its own status.
    fs::path path = folder / "no such folder" / "icon.gif";
    EXPECT_EQ(WriteGifFile(path.string(), view, random_palette(2, 120), 2),
              GifStatus::cannot_create);
    EXPECT_EQ(ReadGifFile(path.string()).status, GifStatus::cannot_open);
}

TEST_F(GifCodecTest, WriteErrorIsReportedAndThePartialFileRemoved)
{
    const int width = 200, height = 200;
    // Noise of 40000 pixels barely shrinks, so the file goes far past the limit of 4096 bytes.
    Bytes pixels = make_pixels(width, height, 8, Pattern::noise, 130);
    GifPixelView view{pixels.data(), width, width, height, 8};
    fs::path path = folder / "partial.gif";

    // A file-size limit below the file's size makes the write fail part way, as a full disk
    // does; the signal it raises is ignored so that the write reports EFBIG instead.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the saved one can be set again without special rights.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    GifStatus status = WriteGifFile(path.string(), view, random_palette(256, 131), 256);
    // Put back before the checks, so that neither the checks nor later tests run under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(status, GifStatus::write_error);
    EXPECT_FALSE(fs::exists(path));
}

// Differs from the test before in that a good file already stands at the path: a failed write must
// leave that file alone rather than remove it.
TEST_F(GifCodecTest, RewriteThatFailsKeepsTheOldFileWholeAndLeavesNothingBeside)
{
    const fs::path path = folder / "picture.gif";
    Bytes small(16, 3);
    ASSERT_EQ(WriteGifFile(path.string(), {small.data(), 4, 4, 4, 8}, random_palette(4, 140), 4),
              GifStatus::ok);
    const Bytes old_file = read_file(path);
    // The old file must fit under the limit, so that only the size of the new one makes the write
    // fail.
    ASSERT_LT(old_file.size(), 4096u);

    // A file-size limit below the new file's size makes the rewrite fail part way, as a full
    // disk does; the signal it raises is ignored so that the write reports EFBIG instead.
    const int width = 200, height = 200;
    Bytes pixels = make_pixels(width, height, 8, Pattern::noise, 141);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    GifStatus status = WriteGifFile(path.string(), {pixels.data(), width, width, height, 8},
                                    random_palette(256, 142), 256);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(status, GifStatus::write_error);
    EXPECT_EQ(read_file(path), old_file);
    std::vector<std::string> names;
    // Looks for anything else in the folder, such as a half-written file under another name.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"picture.gif"});

    // The same rewrite without the limit replaces the file.
    ASSERT_EQ(WriteGifFile(path.string(), {pixels.data(), width, width, height, 8},
                           random_palette(256, 142), 256),
              GifStatus::ok);
    GifReadResult read = ReadGifFile(path.string());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.image.pixels, pixels);
}

// A path that is not a regular file must be written to directly. Replacing it with a finished file
// would remove the pipe, and its reader would get nothing.
TEST_F(GifCodecTest, PipeAtThePathIsWrittenInPlaceAndStays)
{
    const fs::path path = folder / "pipe.gif";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opened for reading first, without waiting for a writer; the small file fits the pipe's
    // buffer, so the write does not wait for the reader either.
    const int pipe_end = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe_end, 0);
    Bytes pixels = make_pixels(30, 20, 8, Pattern::noise, 150);
    const GifStatus status =
        WriteGifFile(path.string(), {pixels.data(), 30, 30, 20, 8}, random_palette(256, 151), 256);
    Bytes received(65536);
    // The writer has already returned, so the whole file waits in the pipe and one read can fetch
    // it. The buffer is much larger than a 30 x 20 image needs.
    const ssize_t length = read(pipe_end, received.data(), received.size());
    close(pipe_end);
    // An error gives -1, which becomes an empty buffer here instead of a huge size, and the decode
    // below then fails.
    received.resize(std::size_t(std::max<ssize_t>(length, 0)));

    EXPECT_EQ(status, GifStatus::ok);
    EXPECT_TRUE(fs::is_fifo(path));
    // From here on the name hides the system call read, so the pipe has to be read before this
    // line.
    GifReadResult read = DecodeGif(received.data(), received.size());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.image.pixels, pixels);
}

// Each worker has its own sizes, seeds and file name. If the codec kept tables or buffers in
// common, pixels of one image would turn up in another.
TEST_F(GifCodecTest, ConcurrentCallsKeepTheirOwnState)
{
    // Different images on several threads at once: each read must give its own pixels back.
    const int threads = 4;
    // One counter per thread, so no two threads write the same element and no lock is needed. The
    // checks themselves are made on the main thread.
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &failures, this] {
            // The thread number is captured by value, because the loop changes its variable while
            // the workers run.
            int width = 50 + 17 * t, height = 40 + 5 * t;
            for (int round = 0; round < 10; ++round) {
                GifImage image;
                image.width = width;
                image.height = height;
                image.interlaced = (t + round) % 2 == 1;
                image.pixels = make_pixels(width, height, 8, Pattern::noise, 1000 * t + round);
                image.palette = random_palette(256, t);
                image.color_count = 256;
                Bytes file;
                fs::path path = folder / ("thread" + std::to_string(t) + ".gif");
                if (EncodeGif(image, file) != GifStatus::ok)
                    ++failures[t];
                // The stream is a temporary that is destroyed at the end of this statement, which
                // flushes and closes the file before it is read back.
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(file.data()), file.size());
                GifReadResult read = ReadGifFile(path.string());
                if (!read.ok() || read.image.pixels != image.pixels)
                    ++failures[t];
            }
        });
    // All workers must have ended before their counters are read and the locals they refer to go
    // away.
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}
