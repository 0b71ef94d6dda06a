/*
 * Exercises CImage, its BMP and GIF implementations and ConvertGifToBmp with files in a scratch
 * folder. Input is built in memory from a BmpLayout or a small indexed picture, written to disk,
 * loaded, and then checked as palette entries, raw table bytes or pixels. Written BMPs are read
 * back through ReadBmpFile and DibToImage and compared with the source data. Where a DIB should
 * change hands, tests note raw pointers first and look for the same addresses afterwards.
 */
#include <shell/CImage.h>

#include <shell/CBitmap.h>
#include <shell/CImageGIF.h>
#include <shell/image/CImageBMP.h>
#include <shell/image/CImageImpl.h>
#include <shell/image/DibBlock.h>
#include <shell/image/GifCodec.h>

#include <support/BmpFixtures.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace bmp_fixtures;

namespace {

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

// A 5 x 3 image (a width that is not a multiple of 4) of six colours, top row first.
struct TestPicture
{
    // Five 8-bit pixels take 5 bytes here but 8 in a DIB row, so mixing up width and row stride
    // displaces the later rows and fails the comparison.
    int width = 5;
    int height = 3;
    std::vector<std::uint8_t> indices{0, 1, 2, 3, 4, //
                                      5, 4, 3, 2, 1, //
                                      0, 0, 5, 5, 1};
    std::array<GifColor, 256> palette{};
    int colours = 6;

    TestPicture()
    {
        const GifColor used[] = {{255, 0, 0},     {0, 255, 0},  {0, 0, 255},
                                 {255, 255, 255}, {10, 20, 30}, {192, 192, 192}};
        std::copy(std::begin(used), std::end(used), palette.begin());
    }

    QColor Colour(int x, int y) const
    {
        // The indices are packed without row padding: (1, 2) is entry 2 * 5 + 1 = 11, whose index
        // 0 picks palette entry 0.
        const GifColor& c = palette[indices[std::size_t(y * width + x)]];
        return QColor(c.red, c.green, c.blue);
    }

    void WriteGif(const std::string& path) const
    {
        const GifPixelView view{indices.data(), width, width, height, 8};
        ASSERT_EQ(WriteGifFile(path, view, palette, colours), GifStatus::ok);
    }

    void ExpectIn(const QImage& image) const
    {
        // A file that could not be read arrives as a null QImage of width 0 and stops here, before
        // pixelColor is asked for coordinates outside the image.
        ASSERT_EQ(image.width(), width);
        ASSERT_EQ(image.height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(image.pixelColor(x, y), Colour(x, y)) << x << ", " << y;
    }
};

// The BMP file at `path` as our reader and converter see it.
QImage ReadBmpImage(const std::string& path)
{
    const DibHandle block = ReadBmpFile(path);
    return block ? DibToImage(*block) : QImage();
}

BmpLayout FourColourBmp()
{
    BmpLayout layout;
    // clr_used limits the table to four colours where eight bits would allow 256. Taking
    // size_image from the packed bytes keeps the header in step with the pixels.
    layout.width = 3, layout.height = 2, layout.bits = 8, layout.clr_used = 4;
    layout.colours = {Red, Green, Blue, White};
    layout.pixels = PackRows({{0, 1, 2}, {3, 2, 1}}, 8);
    layout.size_image = std::uint32_t(layout.pixels.size());
    return layout;
}

class CImageTest : public ScratchFolderTest
{
};

} // namespace

TEST_F(CImageTest, OnlyBmpAndGifKindsGetAnImplementation)
{
    WriteFile(folder / "image.bmp", MakeBmp(FourColourBmp()));
    CImage unknown(Path("image.bmp"), 1);
    EXPECT_FALSE(unknown.IsValid());
    EXPECT_EQ(unknown.GetImpl(), nullptr);
    EXPECT_FALSE(unknown.Write(Path("out.bmp"), ImageKindBmp));

    CImage image(Path("image.bmp"), ImageKindBmp);
    ASSERT_TRUE(image.IsValid());
    CImageImpl* impl = image.GetImpl();
    EXPECT_FALSE(image.Write(Path("out.bmp"), 1));
    EXPECT_EQ(image.GetImpl(), impl) << "the old implementation stays";
    EXPECT_TRUE(image.IsValid());
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));
    // Unlike the refused Write above, a refused CreateImpl drops the implementation that was
    // there, so the image is no longer valid.
    EXPECT_FALSE(image.CreateImpl(Path("image.bmp"), 7));
    EXPECT_FALSE(image.IsValid());
}

// In memory the colours of an indexed BMP live in the palette object while the DIB's colour table
// holds indices into it. Write must put real colours into the file and still leave the table in
// memory as it was; both the byte comparison with the source file and table_before depend on that.
TEST_F(CImageTest, BmpReadKeepsColoursInThePaletteAndWritesThemBack)
{
    BmpLayout deep;
    // Two pixels of 3 bytes make 6, and the two closing zeros pad the row to 8, the value of
    // size_image.
    deep.width = 2, deep.height = 1, deep.bits = 24, deep.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
    deep.size_image = 8;
    const struct
    {
        const char* what;
        BmpLayout layout;
        int color_type;
        int palette_entries;
    } cases[] = {{"8 bits", FourColourBmp(), ImageColorPalette, 4},
                 {"24 bits", deep, ImageColorTrue, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = MakeBmp(c.layout);
        WriteFile(folder / "image.bmp", file);
        CImage image(Path("image.bmp"), ImageKindBmp);
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), c.layout.width);
        EXPECT_EQ(image.GetHeight(), c.layout.height);
        EXPECT_EQ(image.GetDepth(), c.layout.bits);
        EXPECT_EQ(image.GetEffWidth(), int(DibRowBytes(c.layout.width, c.layout.bits)));
        EXPECT_EQ(image.GetColorType(), c.color_type);
        EXPECT_TRUE(image.Inside(c.layout.width - 1, 0));
        EXPECT_FALSE(image.Inside(c.layout.width, 0));
        EXPECT_FALSE(image.Inside(0, -1));
        const int entries = image.GetPalette() ? image.GetPalette()->GetEntryCount() : 0;
        EXPECT_EQ(entries, c.palette_entries);
        if (entries == 4) {
            EXPECT_EQ(image.GetPalette()->GetEntry(2), (PaletteEntry{0, 0, 255, 0}));
            // Each index takes two bytes, low byte first, so these 8 bytes cover the four entries
            // 0 to 3.
            const std::uint8_t* table = image.GetImpl()->GetDib()->ColorTable();
            EXPECT_EQ(Bytes(table, table + 8), (Bytes{0, 0, 1, 0, 2, 0, 3, 0}))
                << "the table holds palette indices";
        }
        const Bytes table_before(image.GetImpl()->GetDib()->ColorTable(), image.GetBits());

        ASSERT_TRUE(image.Write(Path("copy.bmp"), ImageKindBmp));
        EXPECT_EQ(ReadFile(folder / "copy.bmp"), file);
        EXPECT_EQ(Bytes(image.GetImpl()->GetDib()->ColorTable(), image.GetBits()), table_before);
        const std::unique_ptr<CBitmap> bitmap = image.MakeBitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetImage(), ReadBmpImage(Path("image.bmp")));
        EXPECT_EQ(bitmap->GetBitmapDimension(), QSize(c.layout.width, c.layout.height));
    }
}

TEST_F(CImageTest, SixteenColourPaletteFillsTheStartOfTheWrittenTable)
{
    CImageBMP image(Path("image.bmp"));
    image.Create(3, 2, 8);
    ASSERT_TRUE(image.HasDib());
    EXPECT_EQ(image.GetColorType(), ImageColorIndexed);
    std::uint8_t red[16], green[16], blue[16];
    // Three different ramps make a swapped channel show: entry 3 is red 30, green 3, blue 252,
    // stored in the file as 252, 3, 30, 0.
    for (int i = 0; i < 16; ++i)
        red[i] = std::uint8_t(10 * i), green[i] = std::uint8_t(i), blue[i] = std::uint8_t(255 - i);
    ASSERT_TRUE(image.SetPalette(16, red, green, blue));
    EXPECT_EQ(image.GetColorType(), ImageColorPalette);
    image.GetBits()[0] = 15;
    ASSERT_TRUE(image.Write(""));

    const DibHandle block = ReadBmpFile(Path("image.bmp"));
    ASSERT_TRUE(block);
    // The written table has all 256 entries though the palette has 16. The first unused one starts
    // at byte 16 * 4 = 64 and is zero.
    EXPECT_EQ(block->GetInfo().clr_used, 256u);
    const std::uint8_t* table = block->ColorTable();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Bytes(table + 4 * i, table + 4 * i + 4), (Bytes{blue[i], green[i], red[i], 0}));
    EXPECT_EQ(Bytes(table + 64, table + 68), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(block->Bits()[0], 15);

    // Red alone gives grey levels.
    ASSERT_TRUE(image.SetPalette(16, red));
    // Entry 3 is 10 * 3 = 30, repeated for the green and blue that were not given.
    EXPECT_EQ(image.GetPalette()->GetEntry(3), (PaletteEntry{30, 30, 30, 0}));
    EXPECT_FALSE(image.SetPalette(257, red));
    EXPECT_FALSE(image.SetPalette(0, red));
    CImageBMP empty("");
    EXPECT_FALSE(empty.SetPalette(16, red));
}

TEST_F(CImageTest, TakeOverMovesDibPaletteAndTransparencyWithoutCopying)
{
    CImageBMP from("");
    from.Create(5, 3, 8);
    const std::uint8_t grey[2] = {0, 255};
    ASSERT_TRUE(from.SetPalette(2, grey));
    from.SetTransparentIndex(1);
    const DibBlock* dib = from.GetDib();
    const std::uint8_t* bits = from.GetBits();
    const CImagePalette* palette = from.GetPalette();

    CImageGIF to("");
    // The target owns a 1 x 1 DIB already, so TakeOver must replace its size, row width and bits,
    // not just fill an empty object.
    to.Create(1, 1, 8);
    to.TakeOver(from);
    EXPECT_EQ(to.GetDib(), dib);
    EXPECT_EQ(to.GetBits(), bits);
    EXPECT_EQ(to.GetPalette(), palette);
    EXPECT_EQ(to.GetTransparentIndex(), 1);
    EXPECT_EQ(to.GetWidth(), 5);
    EXPECT_EQ(to.GetHeight(), 3);
    EXPECT_EQ(to.GetEffWidth(), 8);
    EXPECT_EQ(to.GetColorType(), ImageColorPalette);
    // The source ends up empty, with -1 for no transparent colour; two owners of one DIB would
    // both release it.
    EXPECT_FALSE(from.HasDib());
    EXPECT_EQ(from.GetBits(), nullptr);
    EXPECT_EQ(from.GetPalette(), nullptr);
    EXPECT_EQ(from.GetTransparentIndex(), -1);
}

TEST_F(CImageTest, GifWrittenAsBmpHandsItsDibToTheBmpImplementation)
{
    const TestPicture picture;
    picture.WriteGif(Path("icon.gif"));
    CImage image(Path("icon.gif"), ImageKindGif);
    ASSERT_TRUE(image.IsValid());
    // The image owns this object and swaps it for a CImageBMP in Write, so `gif` must not be used
    // after that call; the DIB it held lives on in the new implementation.
    CImageImpl* gif = image.GetImpl();
    ASSERT_NE(dynamic_cast<CImageGIF*>(gif), nullptr);
    const std::uint8_t* bits = image.GetBits();
    const DibBlock* dib = gif->GetDib();
    const std::unique_ptr<CBitmap> bitmap = image.MakeBitmap();
    ASSERT_TRUE(bitmap);
    picture.ExpectIn(bitmap->GetImage());

    ASSERT_TRUE(image.Write(Path("icon.bmp"), ImageKindBmp));
    EXPECT_NE(dynamic_cast<CImageBMP*>(image.GetImpl()), nullptr);
    EXPECT_EQ(image.GetImpl()->GetDib(), dib);
    EXPECT_EQ(image.GetBits(), bits);
    picture.ExpectIn(ReadBmpImage(Path("icon.bmp")));
}

TEST_F(CImageTest, ConvertGifToBmpWritesTheBmpBesideItUnderTheSameName)
{
    // A folder whose name ends in ".gif" too: only the file's extension changes.
    std::filesystem::create_directories(folder / "icons.gif");
    const std::string gif = Path("icons.gif/logo.gif");
    const TestPicture picture;
    picture.WriteGif(gif);
    WriteFile(folder / "icons.gif" / "logo.bmp", {'o', 'l', 'd'});

    ASSERT_TRUE(ConvertGifToBmp(gif));
    picture.ExpectIn(ReadBmpImage(Path("icons.gif/logo.bmp")));
    EXPECT_TRUE(std::filesystem::exists(gif));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "icons.gif"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"logo.bmp", "logo.gif"}));
    EXPECT_EQ(Names(), std::vector<std::string>{"icons.gif"});

    picture.WriteGif(Path("UPPER.GIF"));
    // The extension is recognised in upper case, and the new one comes out in lower case.
    EXPECT_TRUE(ConvertGifToBmp(Path("UPPER.GIF")));
    EXPECT_TRUE(std::filesystem::exists(folder / "UPPER.bmp"));
}

TEST_F(CImageTest, ConvertGifToBmpReportsEveryFailureAndLeavesNoFile)
{
    const TestPicture picture;
    // A GIF that claims 65535 x 65535 pixels: refused before any DIB is made.
    Bytes huge = {'G', 'I', 'F', '8', '9',  'a',  0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ',',
                  0,   0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0,    8,    1, 0, 0, ';'};
    WriteFile(folder / "huge.gif", huge);
    WriteFile(folder / "text.gif", {'h', 'e', 'l', 'l', 'o'});
    picture.WriteGif(Path("blocked.gif"));
    std::filesystem::create_directories(folder / "blocked.bmp"); // the BMP cannot replace it
    // The content is a valid GIF, so only the name can be the reason for the refusal.
    picture.WriteGif(Path("noextension"));

    for (const char* name : {"missing.gif", "huge.gif", "text.gif", "blocked.gif", "noextension"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ConvertGifToBmp(Path(name)));
    }
    // These are just the files and the folder the test made, so no failure left a partial BMP.
    EXPECT_EQ(Names(), (std::vector<std::string>{"blocked.bmp", "blocked.gif", "huge.gif",
                                                 "noextension", "text.gif"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "blocked.bmp"));
}

TEST_F(CImageTest, ConversionsOnTwoThreadsDoNotDisturbEachOther)
{
    TestPicture first;
    TestPicture second;
    // Different pixels and a different first colour make any state shared between the conversions
    // show up as wrong pixels.
    std::reverse(second.indices.begin(), second.indices.end());
    second.palette[0] = {1, 2, 3};
    first.WriteGif(Path("first.gif"));
    second.WriteGif(Path("second.gif"));

    bool results[2] = {true, true};
    auto convert = [&](const std::string& gif, bool& result) {
        // The call stands left of &&, so all 20 rounds run even after a failure, and one failure
        // keeps the result false.
        for (int i = 0; i < 20; ++i)
            result = ConvertGifToBmp(gif) && result;
    };
    // std::thread copies its arguments; std::ref is needed for the lambda to write to the array.
    // Each thread has its own element, and the results are read only after both joins.
    std::thread one(convert, Path("first.gif"), std::ref(results[0]));
    std::thread two(convert, Path("second.gif"), std::ref(results[1]));
    one.join();
    two.join();
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    first.ExpectIn(ReadBmpImage(Path("first.bmp")));
    second.ExpectIn(ReadBmpImage(Path("second.bmp")));
}
