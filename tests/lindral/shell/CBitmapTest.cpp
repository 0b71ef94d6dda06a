/*
 * Checks how a device-independent bitmap becomes a QImage. A layout is turned into BMP bytes, read
 * back as a block through an in-memory stream and converted, and the resulting colours are
 * compared with expected ones. Further cases cover a block too short for its pixels and run-length
 * data that skips pixels.
 */
#include <shell/CBitmap.h>

#include <shell/image/CPalette.h>
#include <shell/image/DibBlock.h>

#include <support/BmpFixtures.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

using namespace bmp_fixtures;

TEST(DibToImageTest, EveryDepthAndWidthGivesAnOpaqueImageOfThePixelByPixelReading)
{
    for (const ConversionCase& c : ConversionCases()) {
        SCOPED_TRACE(c.name);
        Bytes file = MakeBmp(c.layout);
        std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
        ASSERT_TRUE(stream);
        const DibHandle block = ReadBmp(stream);
        // Closed before the block is asserted, because a failed ASSERT returns from the test and
        // would leave the stream open.
        std::fclose(stream);
        ASSERT_TRUE(block);
        LogicalPalette palette;
        for (const Rgb& colour : c.index_colours)
            palette.entries.push_back({colour[0], colour[1], colour[2], 0});
        // The same null test decides what both DibToImage and ReferenceArgb receive, so the two
        // work from the same colours.
        const std::vector<Rgb>* index_colours =
            c.index_colours.empty() ? nullptr : &c.index_colours;

        const QImage image = DibToImage(*block, index_colours ? &palette : nullptr);
        // Up to 8 bits the pixel values keep their byte each, the colours in the table.
        ASSERT_EQ(image.format(), c.layout.bits <= 8 ? QImage::Format_Indexed8
                                                          : QImage::Format_RGB32);
        ASSERT_EQ(image.width(), c.layout.width);
        ASSERT_EQ(image.height(), c.layout.height);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels.push_back(image.pixel(x, y));
        EXPECT_EQ(pixels, ReferenceArgb(c.layout, index_colours));
    }
}

TEST(DibToImageTest, BlockThatDoesNotHoldItsBitmapGivesNoImage)
{
    const DibHandle block = AllocateDib(8, 5, 3);
    ASSERT_TRUE(block);
    // One byte less than was allocated is enough to make the conversion refuse the block.
    ASSERT_TRUE(block->Resize(block->size() - 1));
    EXPECT_TRUE(DibToImage(*block).isNull());
}

TEST(DibToImageTest, RunLengthPixelsLeftOutTakeColourZeroInTheIndexedImage)
{
    // 4 x 2, rows stored bottom up: a run of 2 x colour 1, end of line, a delta 2 to the right,
    // a run of 1 x colour 3, end of bitmap. Pixels the codes leave out are colour 0.
    BmpLayout layout;
    layout.width = 4, layout.height = 2, layout.bits = 8, layout.compression = DibRle8;
    layout.clr_used = 4;
    // Colour 0 is deliberately not black, so a skipped pixel that came out black would fail the
    // comparison.
    layout.colours = {{150, 10, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    layout.pixels = {2, 1, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1};
    layout.size_image = std::uint32_t(layout.pixels.size());
    Bytes file = MakeBmp(layout);
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    ASSERT_TRUE(stream);
    const DibHandle block = ReadBmp(stream);
    std::fclose(stream);
    ASSERT_TRUE(block);

    const QImage image = DibToImage(*block);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    const QRgb red = qRgb(150, 10, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    // Image rows run top down, so the second stored row comes first: two skipped, white, one left
    // out. The first stored row follows: two green, two left out.
    const std::vector<QRgb> expected = {red, red, white, red, green, green, red, red};
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y));
    EXPECT_EQ(pixels, expected);
}
