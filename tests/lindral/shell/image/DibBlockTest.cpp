/*
 * Checks in-memory bitmap blocks from allocation, through reading and palette remapping, to
 * writing them back to a file. A test usually describes a bitmap as a BmpLayout, has MakeBmp turn
 * it into file bytes and gives these to the reader, through a memory stream or a file in a scratch
 * folder. The block that comes back is compared by its header and table, by its raw pixel bytes,
 * and by the colours it converts to. The helpers find table and pixels from the block's own
 * header, so they need a non-null block with a consistent header.
 */
#include <shell/image/DibBlock.h>

#include <support/BmpFixtures.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace bmp_fixtures;

namespace {

// Packs an opaque pixel with alpha in the top byte, then red, green and blue. Argb(30, 20, 10)
// gives 0xFF1E140A.
constexpr std::uint32_t Argb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

std::vector<std::uint32_t> Pixels(const DibBlock& block, const LogicalPalette* palette = nullptr)
{
    // A function that returns a value cannot use ASSERT, so a failed conversion is recorded here
    // and the caller still gets whatever the vector holds.
    std::vector<std::uint32_t> argb;
    EXPECT_TRUE(DibToArgb(block, palette, argb));
    return argb;
}

// The bitmap that the reader makes of the bytes of a file, or null.
DibHandle ReadBmpBytes(Bytes bytes)
{
    // The stream reads straight from the vector's memory. Taking the parameter by value gives
    // fmemopen the writable pointer it asks for and keeps the bytes alive until the stream is
    // closed.
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream)
        return nullptr;
    DibHandle block = ReadBmp(stream);
    std::fclose(stream);
    return block;
}

// The colours of a table, red-green-blue, read from the block.
std::vector<Rgb> TableColours(const DibBlock& block)
{
    const BitmapInfoHeader info = block.GetInfo();
    // With bit fields the three 4-byte colour masks come first, so the colours begin 12 bytes
    // later. Each entry is four bytes in the order blue, green, red, unused, which is why the loop
    // reads offsets 2, 1, 0.
    const std::uint8_t* table = block.ColorTable() + (info.compression == DibBitFields ? 12 : 0);
    std::vector<Rgb> colours;
    for (std::uint32_t i = 0; i < DibColorCount(info); ++i)
        colours.push_back({table[4 * i + 2], table[4 * i + 1], table[4 * i]});
    return colours;
}

// Copies size_image bytes, row padding included, so comparisons made with it also cover the bytes
// that no pixel uses.
Bytes BitsOf(const DibBlock& block)
{
    return Bytes(block.Bits(), block.Bits() + block.GetInfo().size_image);
}

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255}, Black{0, 0, 0},
    Grey{192, 192, 192};

// A valid 8-bit 3 x 2 file with four colours, for the refusal cases to spoil one field of.
BmpLayout Valid8Bit()
{
    // Rows are listed top row first, though the file stores the bottom one first. Three 8-bit
    // pixels are padded to 4 bytes, so the file is 14 + 40 + 16 + 8 = 78 bytes long; the cut sizes
    // and offsets of the refusal test build on that.
    BmpLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bits = 8;
    layout.clr_used = 4;
    layout.colours = {Red, Green, Blue, White};
    layout.pixels = PackRows({{0, 1, 2}, {3, 2, 1}}, 8);
    return layout;
}

// Sends bytes through a real file, so that the reader's opening of a path is tested as well. The
// file stays in the scratch folder, and tests that list the folder must expect it next to what
// they write.
class DibBlockTest : public ScratchFolderTest
{
protected:
    DibHandle ReadBytes(const Bytes& bytes, const std::string& name = "image.bmp")
    {
        WriteFile(folder / name, bytes);
        return ReadBmpFile(Path(name));
    }
};

} // namespace

// Rows are rounded up to whole 32-bit units: 33 one-bit pixels need two units, 8 bytes, and three
// 24-bit pixels take 9 bytes padded to 12. The image size is that row times the height, and 24
// bits have no table. An 8-bit 3 x 2 block is thus 40 + 1024 + 8 = 1072 bytes.
TEST(DibAllocationTest, LaysOutHeaderStandardColoursAndPaddedRows)
{
    const struct
    {
        int depth, width, height;
        std::uint32_t row, size_image, colours;
    } cases[] = {
        {8, 3, 2, 4, 8, 256}, {8, 4, 1, 4, 4, 256},  {4, 5, 3, 4, 12, 16},
        {1, 33, 2, 8, 16, 2}, {24, 3, 2, 12, 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " bits, " << c.width << " x " << c.height);
        const DibHandle block = AllocateDib(c.depth, c.width, c.height);
        // ASSERT, not EXPECT, because the block is dereferenced next.
        ASSERT_TRUE(block);
        const BitmapInfoHeader info = block->GetInfo();
        EXPECT_EQ(info.size, 40u);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.planes, 1);
        EXPECT_EQ(info.bit_count, c.depth);
        EXPECT_EQ(info.compression, DibRgb);
        EXPECT_EQ(DibRowBytes(c.width, c.depth), c.row);
        EXPECT_EQ(info.size_image, c.size_image);
        // The header states the full number of colours for the depth, not the 0 that the format
        // also allows for a full table.
        EXPECT_EQ(info.clr_used, c.colours);
        EXPECT_EQ(block->size(), 40 + 4 * c.colours + c.size_image);
        EXPECT_TRUE(block->IsValid());
        EXPECT_EQ(BitsOf(*block), Bytes(c.size_image, 0));
    }
    // Entry n of the 256 has colour n % 16, so entry 25 is colour 9, red, and entry 255 is colour
    // 15, white.
    const DibHandle block = AllocateDib(8, 1, 1);
    const std::vector<Rgb> table = TableColours(*block);
    EXPECT_EQ(table[0], Black);
    EXPECT_EQ(table[1], (Rgb{128, 0, 0}));
    EXPECT_EQ(table[7], Grey);
    EXPECT_EQ(table[8], (Rgb{128, 128, 128}));
    EXPECT_EQ(table[15], White);
    EXPECT_EQ(table[16 + 9], Red); // the 16 colours repeat through the table
    EXPECT_EQ(table[255], White);
    // One bit does not take the first two of the 16 colours, black and dark red, but black and
    // white.
    EXPECT_EQ(TableColours(*AllocateDib(1, 1, 1)), (std::vector<Rgb>{Black, White}));
}

TEST(DibAllocationTest, RefusesSizesAndDepthsBeyondTheLimits)
{
    const struct
    {
        // Depth 65544 is 65536 + 8 and would pass for 8 if it were cut to 16 bits before the
        // check. In the last case each side is within the limit by itself and only the product is
        // too large.
        int depth, width, height;
    } cases[] = {{8, 0, 1}, {8, 1, 0}, {8, -1, 4},    {8, DibMaxDimension + 1, 1},
                 {3, 2, 2}, {0, 2, 2}, {65544, 2, 2}, {8, DibMaxDimension, DibMaxDimension}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " bits, " << c.width << " x " << c.height);
        EXPECT_FALSE(AllocateDib(c.depth, c.width, c.height));
    }
}

// Each layout is read from a file, checked as a block and as pixels, then written again. The copy
// must equal the input in every byte, headers and padding included, so the layouts have to state
// their fields just as the writer does.
TEST_F(DibBlockTest, FilesOfEveryIndexedDepthAndTrueColourRoundTripByteForByte)
{
    struct Case
    {
        const char* name;
        BmpLayout layout;
        std::vector<std::uint32_t> argb; // top row first
    };
    std::vector<Case> cases;
    {
        BmpLayout s; // 1 bit, 5 wide: rows padded from 1 to 4 bytes
        s.width = 5, s.height = 2, s.bits = 1, s.clr_used = 2, s.colours = {Black, White};
        // The leftmost pixel is the highest bit, so the top row 1 0 1 1 0 becomes 0xB0 and three
        // padding bytes.
        s.pixels = PackRows({{1, 0, 1, 1, 0}, {0, 0, 0, 0, 1}}, 1);
        const std::uint32_t b = Argb(0, 0, 0), w = Argb(255, 255, 255);
        cases.push_back({"1 bit", s, {w, b, w, w, b, b, b, b, b, w}});
    }
    {
        BmpLayout s; // 4 bits, 3 wide, a 16-colour table of which the pixels use three
        s.width = 3, s.height = 2, s.bits = 4, s.clr_used = 16;
        s.colours.assign(16, Grey);
        // Indices 1, 9 and 15 make the top row 0x19 0xF0 and two padding bytes. A swap of the two
        // halves of a byte would show in the colours.
        s.colours[1] = Red, s.colours[9] = Green, s.colours[15] = Blue;
        s.pixels = PackRows({{1, 9, 15}, {15, 15, 1}}, 4);
        const std::uint32_t r = Argb(255, 0, 0), g = Argb(0, 255, 0), b = Argb(0, 0, 255);
        cases.push_back({"4 bits", s, {r, g, b, b, b, r}});
    }
    {
        BmpLayout s = Valid8Bit();
        const std::uint32_t r = Argb(255, 0, 0), g = Argb(0, 255, 0), b = Argb(0, 0, 255),
                            w = Argb(255, 255, 255);
        cases.push_back({"8 bits", s, {r, g, b, w, b, g}});
    }
    {
        BmpLayout s; // 24 bits, 3 wide: 9 bytes a row padded to 12
        s.width = 3, s.height = 2, s.bits = 24;
        // Each pixel is stored blue, green, red: 10, 20, 30 must come out as Argb(30, 20, 10). The
        // bottom row comes first here and last in the expected pixels.
        s.pixels = {0,  0,  255, 0,  255, 0,  255, 0,  0,  0, 0, 0,  // bottom: red green blue
                    10, 20, 30,  40, 50,  60, 70,  80, 90, 0, 0, 0}; // top
        cases.push_back({"24 bits",
                         s,
                         {Argb(30, 20, 10), Argb(60, 50, 40), Argb(90, 80, 70), Argb(255, 0, 0),
                          Argb(0, 255, 0), Argb(0, 0, 255)}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout layout = c.layout;
        layout.size_image = std::uint32_t(layout.pixels.size()); // as the writer gives it
        const Bytes file = MakeBmp(layout);
        const DibHandle block = ReadBytes(file);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->IsValid());
        EXPECT_EQ(block->GetInfo().width, c.layout.width);
        EXPECT_EQ(block->GetInfo().bit_count, c.layout.bits);
        EXPECT_EQ(TableColours(*block), c.layout.colours);
        EXPECT_EQ(BitsOf(*block), c.layout.pixels);
        EXPECT_EQ(Pixels(*block), c.argb);

        ASSERT_TRUE(WriteBmpFile(Path("copy.bmp"), *block));
        EXPECT_EQ(ReadFile(folder / "copy.bmp"), file);
        // The listing shows that the writer leaves no helper file behind. Every case uses the same
        // two names, so from the second case on the copy also replaces an older file.
        EXPECT_EQ(Names(), (std::vector<std::string>{"copy.bmp", "image.bmp"}));
    }
}

// Compares the conversion with ReferenceArgb, which works from the layout and not from the block,
// so an error in reading or converting cannot appear on both sides.
TEST(DibConversionTest, EveryDepthAndWidthGivesThePixelsOfThePixelByPixelReading)
{
    for (const ConversionCase& c : ConversionCases()) {
        SCOPED_TRACE(c.name);
        const DibHandle block = ReadBmpBytes(MakeBmp(c.layout));
        ASSERT_TRUE(block);
        LogicalPalette palette;
        for (const Rgb& colour : c.index_colours)
            palette.entries.push_back({colour[0], colour[1], colour[2], 0});
        // A case with index colours takes its colours from the palette passed in. An empty list
        // stands for no palette, and both the conversion and the reference must then get null.
        const std::vector<Rgb>* index_colours =
            c.index_colours.empty() ? nullptr : &c.index_colours;
        EXPECT_EQ(Pixels(*block, index_colours ? &palette : nullptr),
                  ReferenceArgb(c.layout, index_colours));
    }
}

TEST(DibConversionTest, TopDownRowsAreRefusedAtEveryDepth)
{
    // The reader takes bottom-up rows only, so nothing reaches the conversion upside down.
    for (const ConversionCase& c : ConversionCases()) {
        SCOPED_TRACE(c.name);
        BmpLayout top_down = c.layout;
        // In a bitmap header a negative height means that the top row is stored first.
        top_down.height = -top_down.height;
        EXPECT_FALSE(ReadBmpBytes(MakeBmp(top_down)));
    }
}

// The 12-byte header has no field for the number of colours, so the 16 follow from the depth of 4
// bits. In the block each 3-byte colour has grown to 4 bytes, and the size is 40 for the header,
// 64 for the table and 4 for the single padded row.
TEST_F(DibBlockTest, CoreHeaderIsWidenedWithItsThreeByteColourTable)
{
    BmpLayout layout;
    layout.header_size = 12;
    layout.width = 3, layout.height = 1, layout.bits = 4;
    layout.colours.assign(16, Black);
    layout.colours[2] = Red, layout.colours[3] = Blue, layout.colours[15] = Green;
    layout.pixels = PackRows({{2, 3, 15}}, 4);
    const DibHandle block = ReadBytes(MakeBmp(layout));
    ASSERT_TRUE(block);
    const BitmapInfoHeader info = block->GetInfo();
    EXPECT_EQ(info.size, 40u);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bit_count, 4);
    EXPECT_EQ(info.compression, DibRgb);
    EXPECT_EQ(info.clr_used, 16u);
    EXPECT_EQ(block->size(), 40u + 16 * 4 + 4);
    EXPECT_EQ(TableColours(*block), layout.colours);
    // The fourth byte of an entry has no source in the 3-byte table and must be zeroed, not left
    // as it was found in memory.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block->ColorTable()[4 * i + 3], 0) << i;
    EXPECT_EQ(Pixels(*block),
              (std::vector<std::uint32_t>{Argb(255, 0, 0), Argb(0, 0, 255), Argb(0, 255, 0)}));
}

TEST_F(DibBlockTest, BareDibHasItsPixelsRightAfterTheColourTable)
{
    BmpLayout layout = Valid8Bit();
    // Without the 14-byte file header there is no pixel offset, so the reader has to work out from
    // the header and the table where the pixels begin.
    layout.file_header = false;
    const DibHandle block = ReadBytes(MakeBmp(layout));
    ASSERT_TRUE(block);
    EXPECT_EQ(TableColours(*block), layout.colours);
    EXPECT_EQ(BitsOf(*block), layout.pixels);
}

// Whatever the size of the file's header, the block has a 40-byte one. The gap moves the pixels
// away from the data in front of them, so a reader that took them from right behind the table
// would fail the cases with a gap.
TEST_F(DibBlockTest, LargerHeadersAreReadByTheirOwnSizeAndThePixelOffset)
{
    struct Case
    {
        std::uint32_t header_size;
        std::uint32_t gap;
        bool bit_fields;
    };
    const Case cases[] = {{108, 0, false}, {108, 20, false}, {124, 8, false},
                          {124, 6, true},  {56, 0, true},    {40, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.header_size << "-byte header, gap " << c.gap
                                          << (c.bit_fields ? ", bit fields" : ""));
        BmpLayout layout = Valid8Bit();
        layout.header_size = c.header_size;
        layout.gap = c.gap;
        std::vector<std::uint32_t> want{Argb(255, 0, 0),     Argb(0, 255, 0), Argb(0, 0, 255),
                                        Argb(255, 255, 255), Argb(0, 0, 255), Argb(0, 255, 0)};
        if (c.bit_fields) {
            // 16 bits 5-6-5: the masks live in the larger headers, after the 40-byte one.
            layout.bits = 16, layout.compression = DibBitFields, layout.clr_used = 0, layout.colours = {};
            layout.masks = {0xF800, 0x07E0, 0x001F};
            // Words are stored low byte first: 0x1F 0x00 is 0x001F, all five blue bits, which must
            // widen to 255. Three pixels take 6 bytes and are padded to 8.
            layout.pixels = {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0, 0,  // bottom: blue green red
                           0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}; // top: red green blue
            want = {Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255),
                    Argb(0, 0, 255), Argb(0, 255, 0), Argb(255, 0, 0)};
        }
        const DibHandle block = ReadBytes(MakeBmp(layout));
        ASSERT_TRUE(block);
        EXPECT_EQ(block->GetInfo().size, 40u);
        EXPECT_EQ(BitsOf(*block), layout.pixels);
        EXPECT_EQ(Pixels(*block), want);
        if (c.bit_fields) {
            // The masks stand at the start of the table area, low byte first, so 0xF800 reads 00
            // F8 00 00. The length is given because the zero bytes would end a string comparison.
            EXPECT_EQ(std::memcmp(block->ColorTable(), "\x00\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12),
                      0);
        }
    }
}

// Each case starts from the readable 8-bit file and changes what its name says, so that a refusal
// can be traced to that change.
TEST_F(DibBlockTest, RefusesHeadersThatDoNotDescribeWhatTheFileHolds)
{
    struct Case
    {
        const char* what;
        BmpLayout layout;
        std::size_t cut = 0; // bytes taken off the end of the file
    };
    std::vector<Case> cases;
    // The change parameter is auto because every lambda passed in has a type of its own. The
    // layout is built anew on each call, so no change carries over to the next case.
    const auto add = [&](const char* what, auto change, std::size_t cut = 0) {
        BmpLayout layout = Valid8Bit();
        change(layout);
        cases.push_back({what, layout, cut});
    };
    add("header size 20", [](BmpLayout& s) { s.header_size = 20; });
    add("header size 64", [](BmpLayout& s) { s.header_size = 64; });
    add("header size 0x7FFFFFFF", [](BmpLayout& s) { s.header_size = 0x7FFFFFFF; });
    // Four bytes for each of 0x40000001 colours is 0x100000004, which 32-bit arithmetic would cut
    // to a harmless 4.
    add("colours used 0x40000001", [](BmpLayout& s) { s.clr_used = 0x40000001; });
    // With the whole table in the file: only the depth refuses these.
    add("257 colours for 8 bits",
        [](BmpLayout& s) { s.clr_used = 257, s.colours.assign(257, Grey); });
    add("17 colours for 4 bits",
        [](BmpLayout& s) { s.bits = 4, s.clr_used = 17, s.colours.assign(17, Grey); });
    add("bit count 3", [](BmpLayout& s) { s.bits = 3; });
    add("bit count 0", [](BmpLayout& s) { s.bits = 0; });
    add("bit count 64", [](BmpLayout& s) { s.bits = 64; });
    add("width 0", [](BmpLayout& s) { s.width = 0; });
    add("height 0", [](BmpLayout& s) { s.height = 0; });
    add("negative width", [](BmpLayout& s) { s.width = -3; });
    add("negative height", [](BmpLayout& s) { s.height = -2; });
    add("width beyond the limit", [](BmpLayout& s) { s.width = DibMaxDimension + 1; });
    add("more pixels than the limit",
        [](BmpLayout& s) { s.width = DibMaxDimension, s.height = DibMaxDimension; });
    // 0x40000000 pixels of 8 bits are 2^33 bits, which wrap to 0 in 32-bit arithmetic, so a row
    // would seem to need no bytes.
    add("width whose row size overflows 32 bits", [](BmpLayout& s) { s.width = 0x40000000; });
    add("compression 4", [](BmpLayout& s) { s.compression = 4; });
    add("RLE8 on 4 bits", [](BmpLayout& s) { s.bits = 4, s.compression = DibRle8; });
    add("RLE4 on 8 bits", [](BmpLayout& s) { s.compression = DibRle4; });
    add("bit fields on 8 bits", [](BmpLayout& s) { s.compression = DibBitFields; });
    // The missing byte is only padding of the last stored row, and the file is refused all the
    // same.
    add(
        "pixel data cut short", [](BmpLayout&) {}, 1);
    // Without pixels the file is 70 bytes long. Taking off 5 leaves 11 of the 16 table bytes.
    add(
        "colour table cut short", [](BmpLayout& s) { s.pixels.clear(); }, 5);
    // Header data alone make 54 bytes. Taking off 30 leaves the file header and 10 of the next 40
    // bytes.
    add(
        "header cut short", [](BmpLayout& s) { s.pixels.clear(), s.colours.clear(); }, 30);
    add("RLE8 image size beyond the file", [](BmpLayout& s) {
        s.compression = DibRle8, s.size_image = 1000, s.pixels = {2, 1, 0, 1};
    });
    // The four bytes of codes are fewer than the 8 that the unpacked rows take, and no image size
    // says that this is intended.
    add("RLE8 without image size, shorter than the bitmap", [](BmpLayout& s) {
        s.compression = DibRle8, s.pixels = {2, 1, 0, 1};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = MakeBmp(c.layout);
        file.resize(file.size() - c.cut);
        EXPECT_FALSE(ReadBytes(file));
    }

    // Pixel offsets that point into the headers or beyond the end of the file.
    for (const std::uint32_t offset : {0x10u, 14u + 40u + 15u, 0xFFFFFFF0u, 14u + 40u + 16u + 9u}) {
        // Offset 16 lies in the info header, and 69 is the last byte of the table, which ends at
        // 70. 0xFFFFFFF0 wraps if a size is added to it in 32 bits, and 79 is one past the end of
        // the 78-byte file.
        SCOPED_TRACE(offset);
        Bytes file = MakeBmp(Valid8Bit());
        // The pixel offset is the 4-byte field at byte 10 of the file header.
        std::memcpy(file.data() + 10, &offset, 4);
        EXPECT_FALSE(ReadBytes(file));
    }
    EXPECT_TRUE(ReadBytes(MakeBmp(Valid8Bit()))) << "the file the cases spoil is read";
    EXPECT_FALSE(ReadBmpFile(Path("missing.bmp")));
}

TEST_F(DibBlockTest, Rle8BitmapRemapsToThePaletteKeepingItsEscapes)
{
    // 4 x 3 with every kind of code: a run, an absolute run with its pad byte, end of line,
    // a delta, end of bitmap. Colour 0 is dark red, which the palette has only approximately.
    const Bytes rle = {
        3, 1,             // run of 3 x colour 1 (green)
        0, 3, 0, 2, 3, 0, // absolute run of 3 (colours 0, 2, 3), padded
        0, 0,             // end of line
        0, 2, 1, 1,       // delta: right 1, up 1
        2, 2,             // run of 2 x colour 2 (blue)
        0, 1,             // end of bitmap
    };
    BmpLayout layout;
    layout.width = 4, layout.height = 3, layout.bits = 8, layout.compression = DibRle8;
    layout.clr_used = 4, layout.size_image = std::uint32_t(rle.size());
    layout.colours = {{150, 10, 0}, Green, Blue, White};
    layout.pixels = rle;
    DibHandle block = ReadBytes(MakeBmp(layout));
    ASSERT_TRUE(block);

    LogicalPalette palette;
    palette.entries = {{0, 0, 0, 0},   {255, 255, 255, 0}, {0, 0, 250, 0},
                       {0, 250, 0, 0}, {128, 0, 0, 0},     {192, 192, 192, 0}};
    // Only colour indices may change, so the remap has to follow the codes. In 0 3 0 2 3 0 the
    // count 3 stays, the colours become 4 2 1, and the pad byte stays 0 although colour 0 maps to
    // 4. The delta's 1 1 stays as well, although colour 1 maps to 3.
    ASSERT_TRUE(RemapDibToPalette(block.get(), &palette));

    const BitmapInfoHeader info = block->GetInfo();
    EXPECT_EQ(info.compression, DibRle8);
    // The table takes the palette's length, 6 entries instead of 4, so the codes now begin 8 bytes
    // later in the block while their number stays at 18.
    EXPECT_EQ(info.clr_used, 6u);
    EXPECT_EQ(info.size_image, rle.size());
    EXPECT_TRUE(block->IsValid());
    EXPECT_EQ(TableColours(*block),
              (std::vector<Rgb>{Black, White, {0, 0, 250}, {0, 250, 0}, {128, 0, 0}, Grey}));
    // Green 1 -> 3, blue 2 -> 2, white 3 -> 1, dark red 0 -> 4; escapes and counts unchanged.
    EXPECT_EQ(BitsOf(*block), (Bytes{3, 3, 0, 3, 4, 2, 1, 0, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1}));

    const std::uint32_t k = Argb(0, 0, 0), g = Argb(0, 250, 0), b = Argb(0, 0, 250),
                        r = Argb(128, 0, 0);
    // Bottom row: g g g r b w (cut at 4), then a delta to (1, 2) and two blues; pixels the runs
    // leave out are colour 0 (black).
    EXPECT_EQ(Pixels(*block), (std::vector<std::uint32_t>{k, b, b, k, //
                                                          k, k, k, k, //
                                                          g, g, g, r}));
}

TEST_F(DibBlockTest, Uncompressed8BitRemapGrowsOrShrinksTheTable)
{
    const struct
    {
        const char* what;
        std::vector<Rgb> table;
        std::vector<PaletteEntry> palette;
        Bytes pixels;
        Bytes want;
    } cases[] = {
        {"2 colours onto 4",
         {Red, Blue},
         {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}, {250, 0, 0, 0}},
         {0, 1, 1, 0, 1, 0, 0, 0},
         {3, 1, 1, 3, 1, 3, 3, 3}}, // the padding bytes are mapped too; nothing reads them
        {"5 colours onto 2",
         {White, Black, {200, 200, 200}, {30, 30, 30}, Red},
         {{0, 0, 0, 0}, {255, 255, 255, 0}},
         {0, 1, 2, 0, 3, 4, 7, 0},
         // 7 is beyond the table: black, like its pixels read
         {1, 0, 1, 1, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BmpLayout layout;
        layout.width = 3, layout.height = 2, layout.bits = 8;
        layout.clr_used = std::uint32_t(c.table.size());
        layout.colours = c.table;
        layout.pixels = c.pixels;
        DibHandle block = ReadBytes(MakeBmp(layout));
        ASSERT_TRUE(block);
        LogicalPalette palette;
        palette.entries = c.palette;
        // Each table colour goes to the nearest palette entry. In the first case red (255, 0, 0)
        // finds (250, 0, 0) at 3 and blue finds its equal at 1, so 0 1 1 0 becomes 3 1 1 3. In the
        // second, light grey 200 goes to white, while dark grey 30 and red are nearer to black.
        ASSERT_TRUE(RemapDibToPalette(block.get(), &palette));
        EXPECT_EQ(block->GetInfo().clr_used, c.palette.size());
        // The two rows of 4 bytes keep their size and only the table changes: 40 + 16 + 8 = 64
        // bytes in the first case, 40 + 8 + 8 = 56 in the second.
        EXPECT_EQ(block->size(), 40 + 4 * c.palette.size() + 8);
        EXPECT_EQ(BitsOf(*block), c.want);
    }
}

TEST_F(DibBlockTest, RemapOfFewerBitsMovesTheTableAndDeeperBitmapsStay)
{
    LogicalPalette palette;
    palette.entries = {{10, 10, 10, 0}, {250, 250, 250, 0}, {200, 0, 0, 0}};

    BmpLayout four;
    four.width = 2, four.height = 1, four.bits = 4, four.clr_used = 3;
    four.colours = {Black, Red, White};
    four.pixels = PackRows({{1, 2}}, 4);
    DibHandle block = ReadBytes(MakeBmp(four));
    // Below 8 bits the pixels keep their indices and the table's colours are replaced by their
    // nearest palette colours. Black, red and white become palette entries 0, 2 and 1, still in
    // the order of the old table.
    ASSERT_TRUE(RemapDibToPalette(block.get(), &palette));
    EXPECT_EQ(TableColours(*block), (std::vector<Rgb>{{10, 10, 10}, {200, 0, 0}, {250, 250, 250}}));
    EXPECT_EQ(BitsOf(*block), four.pixels);

    BmpLayout deep;
    deep.width = 1, deep.height = 1, deep.bits = 24, deep.pixels = {1, 2, 3, 0};
    DibHandle true_colour = ReadBytes(MakeBmp(deep));
    // A 24-bit bitmap has no indices to map. The call reports false and must leave the pixels
    // untouched.
    EXPECT_FALSE(RemapDibToPalette(true_colour.get(), &palette));
    EXPECT_EQ(BitsOf(*true_colour), deep.pixels);

    EXPECT_FALSE(RemapDibToPalette(block.get(), nullptr));
    EXPECT_FALSE(RemapDibToPalette(nullptr, &palette));
}

TEST_F(DibBlockTest, ColourTableTakesPaletteIndicesOrColours)
{
    DibHandle block = AllocateDib(8, 2, 2);
    // In this mode the table holds 16-bit palette indices instead of colours, 0 to 255 in order
    // and two bytes each. They are copied out with memcpy, which needs no alignment.
    ASSERT_TRUE(FillColorTable(block.get(), nullptr, DibPalColors));
    for (int i = 0; i < 256; ++i) {
        std::uint16_t index = 0;
        std::memcpy(&index, block->ColorTable() + 2 * i, 2);
        ASSERT_EQ(index, i);
    }

    LogicalPalette sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.entries.push_back({std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(3 * i), 0});
    // Entries past the palette's 16 must be cleared. Entry 16 covers bytes 64 to 67, where the
    // fill above had left the indices 32 and 33, so black there proves that it was overwritten.
    ASSERT_TRUE(FillColorTable(block.get(), &sixteen, DibRgbColors));
    const std::vector<Rgb> table = TableColours(*block);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table[i], (Rgb{std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(3 * i)})) << i;
    EXPECT_EQ(table[16], Black);
    EXPECT_EQ(table[255], Black);

    ASSERT_TRUE(FillColorTable(block.get(), nullptr, DibRgbColors)); // the default palette
    EXPECT_EQ(TableColours(*block)[7], Grey);
    // Entry 8 tells this palette from the table of a newly allocated block, which has the grey
    // (128, 128, 128) there.
    EXPECT_EQ(TableColours(*block)[8], (Rgb{192, 220, 192}));
    EXPECT_EQ(TableColours(*block)[19], White);

    // The second argument ends up as the fourth value of the palette entries, here 4.
    const PaletteHandle palette = PaletteFromColorTable(block.get(), 4);
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->entries.size(), 256u);
    EXPECT_EQ(palette->entries[7], (PaletteEntry{192, 192, 192, 4}));

    EXPECT_FALSE(FillColorTable(nullptr, nullptr, DibRgbColors));
    DibHandle deep = AllocateDib(24, 2, 2);
    const Bytes before(deep->data(), deep->data() + deep->size());
    // Without a table there is nothing to fill, which counts as success and changes no byte.
    // Making a palette from such a block fails instead.
    EXPECT_TRUE(FillColorTable(deep.get(), &sixteen, DibRgbColors));
    EXPECT_EQ(Bytes(deep->data(), deep->data() + deep->size()), before);
    EXPECT_FALSE(PaletteFromColorTable(deep.get(), 0));
}

TEST_F(DibBlockTest, Rle4PixelsDecodeNibbleByNibble)
{
    BmpLayout layout;
    layout.width = 6, layout.height = 1, layout.bits = 4, layout.compression = DibRle4;
    layout.colours.assign(16, Black);
    layout.colours[1] = Red, layout.colours[2] = Green, layout.colours[3] = Blue;
    // A run of 3 alternating 1 and 2, an absolute run of 3 (3, 1, 2), end of bitmap.
    layout.pixels = {3, 0x12, 0, 3, 0x31, 0x20, 0, 1};
    layout.size_image = 8;
    const DibHandle block = ReadBytes(MakeBmp(layout));
    ASSERT_TRUE(block);
    const std::uint32_t r = Argb(255, 0, 0), g = Argb(0, 255, 0), b = Argb(0, 0, 255);
    EXPECT_EQ(Pixels(*block), (std::vector<std::uint32_t>{r, g, r, b, r, g}));
}

TEST_F(DibBlockTest, ShortWriteIsReportedAndLeavesTheOldFileWhole)
{
    WriteFile(folder / "image.bmp", {'o', 'l', 'd'});
    const DibHandle block = AllocateDib(8, 64, 64); // 5 KB and more
    ASSERT_TRUE(block);

    // A file-size limit makes the write fail part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal would end the process. Ignored, it lets the write fail with an error
    // that the writer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The whole file
    // would be 5174 bytes, well over 2000.
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteBmpFile(Path("image.bmp"), *block);
    // Limit and signal handler are put back before the checks, so a failed check cannot leave them
    // in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(folder / "image.bmp"), (Bytes{'o', 'l', 'd'}));
    // Neither a partial new file nor a helper file may remain beside the old one.
    EXPECT_EQ(Names(), std::vector<std::string>{"image.bmp"});

    EXPECT_FALSE(WriteBmpFile(Path("no/such/folder/image.bmp"), *block));
    ASSERT_TRUE(WriteBmpFile(Path("image.bmp"), *block));
    EXPECT_EQ(ReadFile(folder / "image.bmp").size(), 14 + 40 + 1024 + 64 * 64u);
}

TEST_F(DibBlockTest, BlocksThatDoNotHoldTheirBitmapAreNotWritten)
{
    DibHandle block = AllocateDib(8, 4, 4);
    BitmapInfoHeader info = block->GetInfo();
    // The 4 x 4 block has 16 bytes of pixels. A header that claims 100 would send the writer or
    // the conversion past its end, so both must check the block first.
    info.size_image = 100; // beyond the block
    block->SetInfo(info);
    EXPECT_FALSE(block->IsValid());
    EXPECT_FALSE(WriteBmpFile(Path("image.bmp"), *block));
    std::vector<std::uint32_t> argb;
    EXPECT_FALSE(DibToArgb(*block, nullptr, argb));
    // The refusal comes before any file is created, so not even an empty one is left.
    EXPECT_TRUE(Names().empty());
}

TEST(DibWriteTest, WriteInPiecesGivesZeroWhenNotAllFits)
{
    char buffer[100];
    std::FILE* file = fmemopen(buffer, sizeof buffer, "wb");
    ASSERT_TRUE(file);
    // With buffering, stdio could accept bytes that the 100-byte target has no room for and notice
    // it only when flushing. Unbuffered, the shortage shows in the call itself.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const Bytes data(40000, 7);
    EXPECT_EQ(WriteInPieces(file, data.data(), 50), 50u);
    // Fifty bytes of room are left for 40000. The result is 0, not the number of bytes that went
    // in, so callers need only compare it with zero.
    EXPECT_EQ(WriteInPieces(file, data.data(), data.size()), 0u);
    std::fclose(file);
}
