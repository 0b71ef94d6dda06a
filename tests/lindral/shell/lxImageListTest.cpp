/*
 * Checks how bitmaps enter an image list, from files and from resource ids, and how single images
 * load, follow the application palette and expose their pixel memory. Small synthetic bitmaps are
 * written to a scratch folder, loaded through the list or an image, and read back pixel by pixel
 * or drawn on a canvas. The fixture makes a fresh list before each test, so indices start at 0.
 * The application palette is shared by the whole process, so the test that changes it must hold
 * the guard.
 */
#include <shell/lxImageList.h>

#include <shell/image/CPalette.h>
#include <shell/lxImage.h>

#include <support/BmpFixtures.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace bmp_fixtures;

namespace {

// The mask colour given to the list has the same value as Grey, the background of the test
// bitmaps, so the background is what turns transparent.
const QColor LightGrey(192, 192, 192);
const Rgb Grey{192, 192, 192}, Red{255, 0, 0}, Blue{0, 0, 255}, Black{0, 0, 0};

// A size x size 8-bit bitmap: light grey with a red diagonal and one blue pixel at the
// top-right corner.
BmpLayout IconSpec(int size)
{
    BmpLayout layout;
    layout.width = size, layout.height = size, layout.bits = 8, layout.clr_used = 3;
    layout.colours = {Grey, Red, Blue};
    // Index 0 is Grey, so the zero fill paints the background; only the diagonal and the corner
    // need writing.
    std::vector<std::vector<std::uint8_t>> rows(std::size_t(size),
                                                std::vector<std::uint8_t>(std::size_t(size), 0));
    for (int i = 0; i < size; ++i)
        rows[std::size_t(i)][std::size_t(i)] = 1;
    // Row 0 is the top of the picture. For size 4 this makes (3, 0) blue, while the diagonal ends
    // at (3, 3).
    rows[0][std::size_t(size - 1)] = 2;
    layout.pixels = PackRows(rows, 8);
    return layout;
}

// The same picture in 24 bits, with a pixel next to light grey at (1, 0).
BmpLayout TrueColourIconSpec(int size)
{
    BmpLayout layout;
    layout.width = size, layout.height = size, layout.bits = 24;
    // BMP rows are padded to a multiple of four bytes: at width 6, 18 bytes of colour become 20,
    // and at width 4 the 12 bytes stay 12.
    const std::size_t row = (std::size_t(size) * 3 + 3) / 4 * 4;
    layout.pixels.assign(row * std::size_t(size), 0);
    for (int y = 0; y < size; ++y) {
        // Rows are stored bottom-up, so y = 0 goes into the last row of the buffer.
        std::uint8_t* line = layout.pixels.data() + std::size_t(size - 1 - y) * row;
        for (int x = 0; x < size; ++x) {
            const Rgb c = x == y ? Red : (y == 0 && x == 1) ? Rgb{192, 192, 193} : Grey;
            // The file holds blue, green, red, the reverse of the order in Rgb.
            line[3 * x] = c[2], line[3 * x + 1] = c[1], line[3 * x + 2] = c[0];
        }
    }
    return layout;
}

// The application palette is one for the process: tests that set it put it back.
class ApplicationPaletteGuard
{
public:
    // Detaching leaves the process without an application palette, so a test starts from that
    // state and not from what ran before.
    ApplicationPaletteGuard() { saved = GetApplicationPalette().Detach(); }
    ~ApplicationPaletteGuard()
    {
        // Whatever palette the test left is deleted before the saved handle is moved back in.
        GetApplicationPalette().DeleteObject();
        GetApplicationPalette().Attach(std::move(saved));
    }

private:
    PaletteHandle saved;
};

class lxImageListTest : public ScratchFolderTest
{
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        // A fatal failure here keeps the test body from running, so tests may rely on the list
        // being created.
        ASSERT_TRUE(list.Create(16, 16, ImageListColorDdb | ImageListMask, 5, 10));
    }

    // The list's image, or the default bitmap, with light grey made transparent.
    static QImage Masked(const QImage& image)
    {
        // ARGB32 gives every pixel an alpha value to clear. The match is exact, and matching
        // pixels become transparent black, since comparing two images also compares the colour
        // stored under zero alpha.
        QImage masked = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y)
            for (int x = 0; x < masked.width(); ++x)
                if (masked.pixelColor(x, y) == LightGrey)
                    masked.setPixelColor(x, y, QColor(0, 0, 0, 0));
        return masked;
    }

    lxImageList list;
};

} // namespace

TEST_F(lxImageListTest, SameFileTwiceGivesTheSameIndexAndOneImage)
{
    WriteFile(folder / "icon.bmp", MakeBmp(IconSpec(16)));
    // Different content under a name that differs only in case.
    WriteFile(folder / "Icon.bmp", MakeBmp(TrueColourIconSpec(16)));
    const int first = list.GetImageIndex(Path("icon.bmp"), LightGrey);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(list.GetImageIndex(Path("icon.bmp"), LightGrey), first);
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_EQ(list.GetImageWidth(), 16);
    EXPECT_EQ(list.GetImageHeight(), 16);

    // Names are compared exactly: case makes another entry.
    EXPECT_EQ(list.GetImageIndex(Path("Icon.bmp"), LightGrey), 1);
    EXPECT_EQ(list.GetImageCount(), 2);

    // Once cached, the answer stays, even when the file goes.
    std::filesystem::remove(folder / "icon.bmp");
    EXPECT_EQ(list.GetImageIndex(Path("icon.bmp"), LightGrey), first);
    EXPECT_EQ(list.GetImageCount(), 2);
}

TEST_F(lxImageListTest, LightGreyPixelsAreTransparent)
{
    const struct
    {
        const char* what;
        BmpLayout layout;
    } cases[] = {{"8 bits", IconSpec(16)}, {"24 bits", TrueColourIconSpec(16)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string(c.what) + ".bmp";
        WriteFile(folder / name, MakeBmp(c.layout));
        // Both cases add to the same list, so the second image gets index 1.
        const QImage image = list.GetImage(list.GetImageIndex(Path(name), LightGrey));
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(0, 15).alpha(), 0) << "light grey";
        EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
        // (1, 0) differs from light grey by one step of blue and must stay opaque, which shows
        // that the mask has no tolerance.
        if (c.layout.bits == 24)
            EXPECT_EQ(image.pixelColor(1, 0), QColor(192, 192, 193)) << "next to light grey";
        else
            EXPECT_EQ(image.pixelColor(15, 0), QColor(0, 0, 255));

        QImage canvas(20, 20, QImage::Format_RGB32);
        canvas.fill(Qt::green);
        QPainter painter(&canvas);
        // The newest image is the last one. Drawn at (2, 2), its pixel (0, 15) lands on (2, 17)
        // and (3, 3) on (5, 5).
        EXPECT_TRUE(list.Draw(&painter, list.GetImageCount() - 1, QPoint(2, 2)));
        painter.end();
        EXPECT_EQ(canvas.pixelColor(2, 17), QColor(Qt::green)) << "drawn through the mask";
        EXPECT_EQ(canvas.pixelColor(5, 5), QColor(255, 0, 0));
    }
}

TEST_F(lxImageListTest, MissingOrUnreadableFileGivesTheDefaultBitmapOfItsSize)
{
    lxImage default16;
    ASSERT_TRUE(default16.LoadBitmap(DefaultBitmap16));
    lxImage default32;
    ASSERT_TRUE(default32.LoadBitmap(DefaultBitmap32));
    EXPECT_EQ(default16.GetImage().size(), QSize(16, 16));
    EXPECT_EQ(default32.GetImage().size(), QSize(32, 32));

    // Starts with the BMP signature but ends after five bytes, so the file exists and still cannot
    // be loaded.
    WriteFile(folder / "broken.bmp", {'B', 'M', 1, 2, 3});
    lxImageList large;
    // The 32-pixel default needs a list with 32-pixel cells, so that case cannot share the
    // fixture's list.
    ASSERT_TRUE(large.Create(32, 32, ImageListColorDdb | ImageListMask, 0, 10));
    const struct
    {
        const char* what;
        lxImageList* list;
        std::string file;
        const lxImage* want;
    } cases[] = {
        {"missing", &list, Path("missing.bmp"), &default16},
        {"not a bitmap", &list, Path("broken.bmp"), &default16},
        // Only the file's own name tells the size, not the folder's.
        {"folder with 32", &list, Path("") + "x32/missing.bmp", &default16},
        {"32 in the name", &large, Path("logo32.bmp"), &default32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int index = c.list->GetImageIndex(c.file, LightGrey);
        ASSERT_GE(index, 0);
        EXPECT_EQ(c.list->GetImage(index), Masked(c.want->GetImage()));
        const int count = c.list->GetImageCount();
        // A failed load is cached under its name too: asking again gives the same index and adds
        // no image.
        EXPECT_EQ(c.list->GetImageIndex(c.file, LightGrey), index) << "cached like any other";
        EXPECT_EQ(c.list->GetImageCount(), count);
    }
    EXPECT_EQ(large.GetImageWidth(), 32);
}

TEST_F(lxImageListTest, ResourcesAreCachedByIdAndUnknownOnesGiveTheSmallDefault)
{
    const int small = list.GetImageIndex(DefaultBitmap16, LightGrey);
    EXPECT_EQ(list.GetImageIndex(DefaultBitmap16, LightGrey), small);
    // An unknown id gets an entry of its own, although its pixels equal those of the small
    // default.
    const int unknown = list.GetImageIndex(4711, LightGrey);
    EXPECT_NE(unknown, small);
    EXPECT_EQ(list.GetImage(unknown), list.GetImage(small));
    EXPECT_EQ(list.GetImageCount(), 2);

    lxImageList not_created;
    EXPECT_EQ(not_created.GetImageIndex(DefaultBitmap16, LightGrey), -1);
}

TEST_F(lxImageListTest, BitmapsAreBroughtOntoTheApplicationPalette)
{
    // Must come before the first load, because the colours expected below depend on there being no
    // application palette yet.
    ApplicationPaletteGuard guard;
    lxImage image;
    WriteFile(folder / "icon.bmp", MakeBmp(IconSpec(4)));
    WriteFile(folder / "true.bmp", MakeBmp(TrueColourIconSpec(4)));

    // Without an application palette the colours stay.
    ASSERT_TRUE(image.LoadBitmapFile(Path("icon.bmp")));
    EXPECT_EQ(image.GetImage().pixelColor(0, 0), QColor(255, 0, 0));

    // Remap off: the file's colour table becomes the application palette.
    ASSERT_TRUE(image.LoadBitmapFile(Path("icon.bmp"), false));
    const CPalette& application = GetApplicationPalette();
    ASSERT_EQ(application.GetEntryCount(), 3);
    EXPECT_EQ(application.GetEntry(0), (PaletteEntry{192, 192, 192, 0}));
    EXPECT_EQ(application.GetEntry(2), (PaletteEntry{0, 0, 255, 0}));

    GetApplicationPalette().DeleteObject();
    // Each file colour moves to its nearest entry: red 255 to 200, blue 255 to 100, and grey 192
    // to 200 in all three channels.
    ASSERT_TRUE(GetApplicationPalette().CreatePalette(
        {{0, 0, 0, 0}, {200, 0, 0, 0}, {200, 200, 200, 0}, {0, 0, 100, 0}}));
    ASSERT_TRUE(image.LoadBitmapFile(Path("icon.bmp")));
    EXPECT_EQ(image.GetImage().pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_EQ(image.GetImage().pixelColor(3, 0), QColor(0, 0, 100));
    EXPECT_EQ(image.GetImage().pixelColor(0, 3), QColor(200, 200, 200));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 4);

    // True colour is left alone.
    ASSERT_TRUE(image.LoadBitmapFile(Path("true.bmp")));
    EXPECT_EQ(image.GetImage().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.GetImage().pixelColor(1, 0), QColor(192, 192, 193));
}

TEST_F(lxImageListTest, LoadBitmapFileNeedsTheFileHeader)
{
    BmpLayout bare = IconSpec(4);
    // Leaves out the file header, so the data begins directly with the bitmap information.
    bare.file_header = false;
    WriteFile(folder / "bare.bmp", MakeBmp(bare));
    lxImage image;
    EXPECT_FALSE(image.LoadBitmapFile(Path("bare.bmp")));
    // The name is kept even though the load failed and the image stays null.
    EXPECT_EQ(image.GetFileName(), Path("bare.bmp"));
    EXPECT_TRUE(image.IsNull());
    EXPECT_FALSE(image.LoadBitmapFile(Path("missing.bmp")));
}

TEST_F(lxImageListTest, DibSectionPrefersTheDibFileAndDrawsItsPixelMemory)
{
    WriteFile(folder / "signon.bmp", MakeBmp(TrueColourIconSpec(4)));
    // The two files differ in size, 6 against 4, so the width tells which one was loaded.
    BmpLayout dib = IconSpec(6);
    WriteFile(folder / "signon.dib", MakeBmp(dib));

    lxImage image;
    QPainter* none = nullptr;
    // Nothing is loaded yet, so drawing reports failure, here even with a null painter.
    EXPECT_FALSE(image.DrawDibSection(none, 0, 0));
    std::uint8_t* bits = nullptr;
    ASSERT_TRUE(image.LoadDibSection(Path("signon.bmp"), &bits));
    EXPECT_EQ(image.GetFileName(), Path("signon.dib"));
    EXPECT_EQ(image.GetWidth(), 6);
    EXPECT_EQ(image.GetHeight(), 6);
    ASSERT_NE(bits, nullptr);
    // Pixel memory is bottom-up with one byte per pixel, so the first byte is (0, 5). It changes
    // from index 0, grey, to index 2, blue.
    bits[0] = 2; // bottom-left pixel: blue

    std::uint8_t* again = nullptr;
    // No other.bmp exists, yet the call succeeds because the image already holds a section.
    EXPECT_TRUE(image.LoadDibSection(Path("other.bmp"), &again));
    EXPECT_EQ(again, nullptr) << "a second load leaves the pointer alone";

    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_TRUE(image.DrawDibSection(&painter, 1, 2));
    painter.end();
    // Drawn at (1, 2), pixel (0, 5) lands on (1, 7). Blue there proves that drawing reads the
    // memory written through the pointer.
    EXPECT_EQ(canvas.pixelColor(1, 2 + 5), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(1, 2), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::white));

    lxImage plain;
    // With the .dib gone, the same request falls back to the .bmp that was named.
    std::filesystem::remove(folder / "signon.dib");
    ASSERT_TRUE(plain.LoadDibSection(Path("signon.bmp")));
    EXPECT_EQ(plain.GetFileName(), Path("signon.bmp"));
    EXPECT_EQ(plain.GetWidth(), 4);
}
