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
        std::fclose(stream);
        ASSERT_TRUE(block);
        LogicalPalette palette;
        for (const Rgb& colour : c.index_colours)
            palette.entries.push_back({colour[0], colour[1], colour[2], 0});
        const std::vector<Rgb>* index_colours =
            c.index_colours.empty() ? nullptr : &c.index_colours;

        const QImage image = DibToImage(*block, index_colours ? &palette : nullptr);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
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
    ASSERT_TRUE(block->Resize(block->size() - 1));
    EXPECT_TRUE(DibToImage(*block).isNull());
}
