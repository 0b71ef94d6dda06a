// The bitmap helpers on images drawn in memory: stretching, transparency against a background,
// joining, and BMP files whose offsets and sizes are checked against the file.
#include <sitewalker/draw/DrawingHelpers.h>

#include <support/BmpFixtures.h>
#include <support/PlatformFixture.h>

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace bmp_fixtures;

// Both colours have equal red and blue bytes, so they read the same whether a long is taken as
// red-first or blue-first. The green 0x00ff00 used further down has that property too.
constexpr long magenta = 0xff00ff;
constexpr long white = 0xffffff;

QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// QImage::pixel returns the alpha in its top byte. RGB_MASK drops it, so images with and without
// an alpha channel compare on colour alone; expected values are masked the same way.
QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & RGB_MASK;
}

// An 8 x 8 picture: magenta everywhere but a red square at the top left (4 x 4).
QImage icon()
{
    // The square covers x and y from 0 to 3, so the corner (0, 0) is red and the opposite corner
    // (7, 7) is magenta. The tests below lean on these two corners.
    QImage image = filled(8, 8, qRgb(255, 0, 255));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

class DrawingHelpersTest : public PlatformFixture
{
};

// A 24-bit BMP file of `w` x `h` pixels of one colour, laid out as the reader expects.
Bytes bmp_file(int w, int h)
{
    BmpLayout layout;
    layout.width = w;
    layout.height = h;
    layout.bits = 24;
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 +
    // 3) / 4 * 4 = 16; a width of 16 needs 48 and gets no padding.
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x)
            layout.pixels.push_back(x < w * 3 ? std::uint8_t(x % 3 == 2 ? 200 : 10) : 0);
    // A 24-bit pixel is stored as blue, green, red, so the third byte of each triple is the red
    // one. Each pixel therefore reads back as qRgb(200, 10, 10), and the padding bytes are zero.
    return MakeBmp(layout);
}

// Writes the value with its lowest byte first, as BMP headers store numbers: 400 becomes 0x90,
// 0x01, 0, 0. The caller must leave four bytes from `at` inside the buffer, since nothing is
// checked here.
void set32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
}

} // namespace

TEST_F(DrawingHelpersTest, ConcatPutsTheSecondRightAfterTheFirst)
{
    // The join is 12 + 16 = 28 wide. Column 11 is the last of the first picture and column 12 the
    // first of the second, so a gap or an overlap of one pixel would show.
    const QImage joined =
        ConcatBitmaps(filled(12, 16, qRgb(255, 0, 0)), filled(16, 16, qRgb(0, 0, 255)));
    ASSERT_EQ(joined.size(), QSize(28, 16));
    EXPECT_EQ(at(joined, 11, 0), qRgb(255, 0, 0) & RGB_MASK);
    EXPECT_EQ(at(joined, 12, 0), qRgb(0, 0, 255) & RGB_MASK);
    EXPECT_EQ(at(joined, 27, 15), qRgb(0, 0, 255) & RGB_MASK);
    // Only as high as the first.
    EXPECT_EQ(ConcatBitmaps(filled(2, 4, 0), filled(3, 9, 0)).size(), QSize(5, 4));
    // A null first picture gives a null result, even though the second one is usable.
    EXPECT_TRUE(ConcatBitmaps(QImage(), filled(3, 9, 0)).isNull());
}

TEST_F(DrawingHelpersTest, MakeImageBitmapFillsAndDrawsTransparently)
{
    Rect16 big;
    SetRect16(big, 0, 0, 16, 16);
    // Each case reads two opposite corners: the red one must survive each treatment, while the
    // magenta one changes to the background only when magenta is named as the transparent colour.
    const struct
    {
        const char* name;
        const Rect16* rect;
        long background;
        long transparent;
        QSize size;
        QRgb top_left;     // of the red square
        QRgb bottom_right; // magenta in the source
    } cases[] = {
        {"unchanged", nullptr, no_colour, no_colour, QSize(8, 8), qRgb(255, 0, 0),
         qRgb(255, 0, 255)},
        {"magenta on white turns white", nullptr, white, magenta, QSize(8, 8), qRgb(255, 0, 0),
         qRgb(255, 255, 255)},
        {"opaque on white", nullptr, white, no_colour, QSize(8, 8), qRgb(255, 0, 0),
         qRgb(255, 0, 255)},
        {"stretched", &big, 0x00ff00, magenta, QSize(16, 16), qRgb(255, 0, 0), qRgb(0, 255, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        ASSERT_TRUE(MakeImageBitmap(icon(), out, c.rect, c.background, c.transparent));
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(at(out, 0, 0), c.top_left & RGB_MASK);
        EXPECT_EQ(at(out, c.size.width() - 1, c.size.height() - 1), c.bottom_right & RGB_MASK);
        // Stretching 8 x 8 to 16 x 16 doubles the square from 4 to 8 pixels, so (7, 7) is its last
        // red pixel.
        if (c.rect) { // the red square doubles: 8 x 8 of the 16 x 16
            EXPECT_EQ(at(out, 7, 7), qRgb(255, 0, 0) & RGB_MASK);
        }
    }
    // The output starts as a real 1 x 1 picture, so finding it null afterwards proves that the
    // failing call cleared it.
    QImage out = filled(1, 1, 0);
    EXPECT_FALSE(MakeImageBitmap(QImage(), out, nullptr, white, magenta));
    EXPECT_TRUE(out.isNull());
}

TEST_F(DrawingHelpersTest, TransparentBlitLeavesTheDestinationUnderTheKey)
{
    // The target rectangle runs from 2 to 10 on both axes, which is the icon's own size, so
    // nothing is scaled. Target (2, 2) is the icon's red (0, 0); target (9, 9) is its magenta (7,
    // 7), where the blue must stay.
    QImage target = filled(10, 10, qRgb(0, 0, 255));
    {
        // The painter lives in a scope of its own, so that painting has ended before the pixels
        // are read.
        QPainter painter(&target);
        Rect16 where;
        SetRect16(where, 2, 2, 10, 10);
        EXPECT_EQ(TransparentBlit(painter, icon(), where, magenta), 0);
        DrawBitmap(nullptr, icon(), where); // no surface: nothing
    }
    EXPECT_EQ(at(target, 0, 0), qRgb(0, 0, 255) & RGB_MASK);
    EXPECT_EQ(at(target, 2, 2), qRgb(255, 0, 0) & RGB_MASK);
    EXPECT_EQ(at(target, 9, 9), qRgb(0, 0, 255) & RGB_MASK);
}

TEST_F(DrawingHelpersTest, RectanglesKeepTheirSides)
{
    Rect16 r;
    GetBitmapRect(filled(12, 16, 0), r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_EQ(r.right, 12);
    // The arguments are left, top, right, bottom, with right and bottom exclusive: 11 - 1 gives
    // the width 10 and 22 - 2 the height 20.
    SetRect16(r, 1, 2, 11, 22);
    QRect q;
    Rect16ToRect(&r, q);
    EXPECT_EQ(q, QRect(1, 2, 10, 20));
    // A null source leaves the destination as it was, so q still holds the previous result.
    Rect16ToRect(nullptr, q);
    EXPECT_EQ(q, QRect(1, 2, 10, 20));
}

TEST_F(DrawingHelpersTest, BmpFilesAreCheckedAgainstTheirLength)
{
    const std::string path = top + "/tmp/image.bmp";
    const Bytes good = bmp_file(16, 16);
    WriteFile(path, good);
    const QImage image = LoadBmpFile(path);
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(at(image, 0, 0), qRgb(200, 10, 10) & RGB_MASK);

    // Each case overwrites one 32-bit header field of a file that loads. In the BMP layout byte 10
    // holds the offset of the pixels, 14 the size of the info header, 18 the width and 22 the
    // height. The last case asks for 17 rows of 48 bytes, 816 in all, where 768 are present.
    const struct
    {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    } broken[] = {
        {"offset 10", 10, 10},
        {"offset 10000", 10, 10000},
        {"offset behind the end", 10, std::uint32_t(good.size() + 1)},
        {"header larger than the offset", 14, 400},
        {"wide", 18, 100000},
        {"high", 22, 100000},
        {"more rows than data", 22, 17},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        set32(bytes, c.at, c.value);
        WriteFile(path, bytes);
        EXPECT_TRUE(LoadBmpFile(path).isNull());
    }
    // One missing byte is enough for a refusal; the rows that are whole are not handed out.
    WriteFile(path, Bytes(good.begin(), good.end() - 1));
    EXPECT_TRUE(LoadBmpFile(path).isNull()) << "pixel data cut short";
    EXPECT_TRUE(LoadBmpFile(top + "/tmp/missing.bmp").isNull());
    EXPECT_TRUE(LoadModuleBitmap(65535).isNull());
}

TEST_F(DrawingHelpersTest, APictureWhosePixelsPassItsColourTableIsDrawnSafely)
{
    // Four colours and a run-length picture of 6 x 1 whose data ends after its first byte: the
    // reader leaves its pixels as it found the memory.
    BmpLayout layout;
    layout.width = 6;
    layout.height = 1;
    layout.bits = 4;
    // In the BMP format 2 stands for run-length coding with four bits a pixel. A run is a count
    // followed by a colour byte, and the single byte below supplies just the count, although
    // size_image announces 8.
    layout.compression = 2;
    layout.size_image = 8;
    layout.clr_used = 4;
    layout.colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    layout.pixels = {0x01};
    const std::string path = top + "/tmp/runs.bmp";
    WriteFile(path, MakeBmp(layout));
    const QImage image = LoadBmpFile(path);
    ASSERT_EQ(image.size(), QSize(6, 1));
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    // Whatever index a pixel holds, the colour table has an entry for it; the file's come first.
    for (int x = 0; x < image.width(); ++x)
        EXPECT_LT(image.pixelIndex(x, 0), image.colorCount()) << x;
    EXPECT_EQ(image.color(1) & RGB_MASK, qRgb(255, 0, 0) & RGB_MASK);
    EXPECT_EQ(image.color(3) & RGB_MASK, qRgb(0, 0, 255) & RGB_MASK);
    // The width is 16 + 6 = 22 and the height is the first picture's. The first picture's pixels
    // are left unset, because only the size is looked at.
    const QImage joined = ConcatBitmaps(QImage(16, 16, QImage::Format_ARGB32), image);
    EXPECT_EQ(joined.size(), QSize(22, 16));
}

TEST_F(DrawingHelpersTest, ReadFileToBufferAppendsAZero)
{
    const std::string path = top + "/tmp/file.txt";
    // The old content shows that reading replaces the buffer instead of appending to it.
    std::vector<char> buffer{'x'};
    WriteFile(path, {});
    ASSERT_TRUE(ReadFileToBuffer(path, buffer));
    EXPECT_EQ(buffer, std::vector<char>{'\0'});
    // A zero inside the file is kept, so the file's length is the buffer's size less one and not
    // what strlen would say.
    WriteFile(path, {'a', 0, 'b'});
    ASSERT_TRUE(ReadFileToBuffer(path, buffer));
    EXPECT_EQ(buffer, (std::vector<char>{'a', 0, 'b', 0}));
    EXPECT_FALSE(ReadFileToBuffer(top + "/tmp/missing.txt", buffer));
}

TEST(DrawingHelpersBlankTest, ControlCharactersAndTheBlankOnly)
{
    // The border lies between 32 and 33. The values 128 and 255 guard against a comparison as
    // signed char, where both would be negative and so count as blank; 127 is a control character
    // but not a blank.
    const struct
    {
        unsigned char c;
        bool blank;
    } cases[] = {{0, true},    {'\t', true}, {'\n', true}, {'\r', true}, {31, true},  {' ', true},
                 {'!', false}, {'a', false}, {127, false}, {128, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(IsBlank(c.c), c.blank);
    }
}
