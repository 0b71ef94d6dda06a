/*
 * Round-trips images through GIF files in a temporary folder and checks what reading and writing
 * do when they fail. The fixture gives a test its own folder and records the prompts shown, whose
 * form is checked after the test body has run. Helpers build noise images, access packed pixels
 * and supply a tiny hand-made GIF that some tests alter byte by byte.
 */
#include <shell/CImageGIF.h>

#include <platform/Prompt.h>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CImageGIFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep test processes running side by side out of each
        // other's files.
        folder = fs::temp_directory_path() /
                 ("cimagegif_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run could otherwise supply
        // stale files.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // Each of the writer's messages is a plain message under the program's name that only
        // OK (or Escape) ends.
        for (std::size_t i = 0; i < messages.shown.size(); ++i) {
            const Prompt& shown = messages.shown[i];
            EXPECT_EQ(shown.caption(), QApplication::applicationDisplayName().toStdString());
            EXPECT_EQ(messages.parents[i], nullptr);
            EXPECT_EQ(shown.buttons().size(), 1u);
            for (const Prompt::Button& button : shown.buttons())
                EXPECT_EQ(button.id, IDOK) << button.text;
            EXPECT_EQ(shown.cancel_id(), IDOK);
        }
        fs::remove_all(folder);
    }

    std::string file(const char* name) const { return (folder / name).string(); }

    fs::path folder;
    // Filled while a test writes images. Tests compare the texts, and TearDown checks the form of
    // the prompts, with shown and parents matched by index.
    PromptRecorder messages;
};

// The palette index of pixel (x, y), y = 0 the top row, of a bottom-up DIB of 1, 4 or 8 bits.
int pixel_at(const CImageImpl& image, int x, int y)
{
    // Rows are stored bottom up, so in an image 3 high y = 0 is stored row 2. The effective width
    // is the length of a stored row in bytes, padding included.
    const std::uint8_t* row =
        image.GetBits() + std::size_t(image.GetHeight() - 1 - y) * image.GetEffWidth();
    // The leftmost pixel sits in the highest bits. At 1 bit, x = 9 is byte 1 shifted right by 6;
    // at 4 bits, even x takes the high half of the byte and odd x the low half.
    switch (image.GetDepth()) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default:
        return row[x];
    }
}

// At 1 and 4 bits the value is ORed in, so the pixel must still be zero: writing 1 and then 2 at 4
// bits would leave 3. The value must also fit the depth, or it spills into neighbouring pixels. At
// 8 bits the byte is simply replaced.
void set_pixel(CImageImpl& image, int x, int y, int value)
{
    std::uint8_t* row =
        image.GetBits() + std::size_t(image.GetHeight() - 1 - y) * image.GetEffWidth();
    switch (image.GetDepth()) {
    case 1:
        row[x / 8] |= std::uint8_t(value << (7 - x % 8));
        break;
    case 4:
        row[x / 2] |= (x & 1) ? std::uint8_t(value) : std::uint8_t(value << 4);
        break;
    default:
        row[x] = std::uint8_t(value);
    }
}

// An image of the size and depth with noise pixels and a palette of all its colours.
void fill(CImageGIF& image, int width, int height, int depth, unsigned seed)
{
    // The ASSERT checks in this helper return from the helper alone, so a calling test carries on
    // after such a failure.
    image.Create(width, height, depth);
    ASSERT_TRUE(image.HasDib());
    // A fixed seed gives the same palette and pixels on each run, which keeps a failure
    // repeatable.
    std::mt19937 rng(seed);
    const int count = 1 << depth;
    std::vector<std::uint8_t> red(count), green(count), blue(count);
    for (int i = 0; i < count; ++i) {
        red[i] = std::uint8_t(rng());
        green[i] = std::uint8_t(rng());
        blue[i] = std::uint8_t(rng());
    }
    ASSERT_TRUE(image.SetPalette(count, red.data(), green.data(), blue.data()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set_pixel(image, x, y, int(rng() % count));
}

// Bytes of a GIF89a of 4 x 1 pixels 0, 1, 2, 3 with a 4-entry table and transparent index 2.
std::vector<std::uint8_t> transparent_gif()
{
    // Other tests patch this array by position: bytes 38 and 39 hold the image width and 40 and 41
    // its height, low byte first. Adding or removing bytes before them would break those tests.
    return {'G', 'I',  'F',  '8',  '9',  'a', 4,  0,  1,  0,   0x81, 0,   0,
            10,  20,   30,   40,   50,   60,  70, 80, 90, 100, 110,  120, // the table
            '!', 0xF9, 4,    1,    0,    0,   2,  0,                      // transparent index 2
            ',', 0,    0,    0,    0,    4,   0,  1,  0,  0,              // the image, 4 x 1
            2,   3,    0x44, 0x34, 0x05, 0,   ';'}; // clear 0 1 2 3 end, 3 bits
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST_F(CImageGIFTest, ImagesOfOneFourAndEightBitsReadBackAsEightBitsWithTheirPalette)
{
    // Most widths are not multiples of 4, so row padding is exercised too: a width of 37 must read
    // back with 40 bytes per row.
    const struct
    {
        int width, height, depth;
    } cases[] = {{1, 1, 8},  {5, 3, 8}, {37, 21, 8}, {3, 7, 4},
                 {13, 9, 4}, {1, 2, 1}, {9, 5, 1},   {33, 17, 1}};
    unsigned seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << ", " << c.depth << " bits");
        CImageGIF written("");
        fill(written, c.width, c.height, c.depth, ++seed);
        ASSERT_TRUE(written.Write(file("image.gif")));

        CImageGIF read(file("image.gif"));
        // An empty path makes Read use the file name given to the constructor.
        ASSERT_TRUE(read.Read("")) << GifStatusText(read.GetStatus());
        ASSERT_EQ(read.GetWidth(), c.width);
        ASSERT_EQ(read.GetHeight(), c.height);
        EXPECT_EQ(read.GetDepth(), 8);
        EXPECT_EQ(read.GetEffWidth(), (c.width + 3) / 4 * 4);
        EXPECT_EQ(read.GetColorType(), ImageColorPalette);
        EXPECT_EQ(read.GetTransparentIndex(), -1);
        // Mismatches are counted so that a broken image reports one number instead of a failure
        // per pixel.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += pixel_at(read, x, y) != pixel_at(written, x, y);
        EXPECT_EQ(wrong, 0);
        ASSERT_NE(read.GetPalette(), nullptr);
        EXPECT_EQ(read.GetPalette()->GetEntryCount(), 256);
        // The written palette has 2 to the power of the depth entries, 16 at 4 bits, while the one
        // read has 256, so the comparison stops at the shorter.
        for (int i = 0; i < (1 << c.depth); ++i) {
            PaletteEntry want = written.GetPalette()->GetEntry(i);
            EXPECT_EQ(read.GetPalette()->GetEntry(i), want) << "entry " << i;
        }
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(CImageGIFTest, TransparentIndexBecomesLightGreyInA256EntryPalette)
{
    write_bytes(file("transparent.gif"), transparent_gif());
    CImageGIF image(file("transparent.gif"));
    ASSERT_TRUE(image.Read(""));
    EXPECT_EQ(image.GetTransparentIndex(), 2);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixel_at(image, x, 0), x);
    const CImagePalette* palette = image.GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetEntryCount(), 256);
    EXPECT_EQ(palette->GetEntry(1), (PaletteEntry{40, 50, 60, 0}));
    // The file's own colour for index 2 is 70, 80, 90; grey replaces it because that index is
    // transparent. Entry 1 above keeps its file colour, and entry 4, past the end of the
    // four-entry table, is white.
    EXPECT_EQ(palette->GetEntry(2), (PaletteEntry{192, 192, 192, 0}));
    EXPECT_EQ(palette->GetEntry(4), (PaletteEntry{255, 255, 255, 0}));
}

TEST_F(CImageGIFTest, FilesThatAreNoGifLeaveTheImageAsItWas)
{
    CImageGIF image("");
    fill(image, 3, 2, 8, 5);
    // Comparing this pointer later shows that a failed read kept the very same buffer, not an
    // equal copy.
    std::uint8_t* old_bits = image.GetBits();
    write_bytes(file("text.gif"), {'G', 'I', 'F', '7', '8', 'a'});
    const struct
    {
        std::string path;
        GifStatus want;
    } cases[] = {{file("missing.gif"), GifStatus::cannot_open},
                 {file("text.gif"), GifStatus::not_gif}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(image.Read(c.path));
        EXPECT_EQ(image.GetStatus(), c.want);
        EXPECT_EQ(image.GetBits(), old_bits);
        EXPECT_EQ(image.GetWidth(), 3);
    }
}

TEST_F(CImageGIFTest, HugeOrCutFilesFailCleanly)
{
    std::vector<std::uint8_t> huge = transparent_gif();
    huge[38] = huge[39] = huge[40] = huge[41] = 0xFF; // the image: 65535 x 65535
    write_bytes(file("huge.gif"), huge);
    CImageGIF refused(file("huge.gif"));
    EXPECT_FALSE(refused.Read(""));
    // At one byte per pixel this would need 65535 x 65535 = 4,294,836,225 bytes, more than a
    // signed 32-bit size can hold, and the refusal must come without a DIB.
    EXPECT_EQ(refused.GetStatus(), GifStatus::too_large);
    EXPECT_FALSE(refused.HasDib());

    // Cut inside the image data: the DIB holds what was decoded, and the read says it failed.
    std::vector<std::uint8_t> cut = transparent_gif();
    cut[38] = 6; // six pixels wide, and the file ends after the fourth
    // Drops the last data byte, the block terminator and the trailer. The data block still
    // announces three bytes but two remain.
    cut.resize(cut.size() - 3);
    write_bytes(file("cut.gif"), cut);
    CImageGIF partial(file("cut.gif"));
    EXPECT_FALSE(partial.Read(""));
    EXPECT_EQ(partial.GetStatus(), GifStatus::truncated);
    ASSERT_TRUE(partial.HasDib());
    EXPECT_EQ(pixel_at(partial, 0, 0), 0);
    EXPECT_EQ(pixel_at(partial, 1, 0), 1);
    EXPECT_EQ(pixel_at(partial, 3, 0), 3);
    // Pixels that were never decoded read as index 0.
    EXPECT_EQ(pixel_at(partial, 5, 0), 0);
}

TEST_F(CImageGIFTest, WriteFailuresShowTheirMessageAndLeaveNoFile)
{
    CImageGIF deep("");
    deep.Create(4, 4, 24);
    ASSERT_TRUE(deep.HasDib());
    EXPECT_FALSE(deep.Write(file("deep.gif")));
    EXPECT_FALSE(fs::exists(file("deep.gif")));

    CImageGIF image("");
    fill(image, 200, 200, 8, 9);
    // The parent folder does not exist, so the file cannot be opened.
    EXPECT_FALSE(image.Write((folder / "missing" / "image.gif").string()));

    // A file-size limit makes the write fail part way, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. While it is ignored, a write past the limit returns an
    // error instead, so this must come before the limit is lowered.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Just the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. The 40,000 noise pixels compress poorly and run well past 2048 bytes.
    limited.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = image.Write(file("partial.gif"));
    // The limit applies to the whole process, so it is restored before the checks, ahead of
    // anything else that writes files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(file("partial.gif")));

    // The texts follow the order of the three failed writes above: depth, open, then write.
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"GIF Images must be 8 bit or less",
                                        "Can't open GIF for writing", "Write Error in GIF file"}));
}

TEST_F(CImageGIFTest, ImageWithoutPaletteIsWrittenWithItsColourTable)
{
    CImageGIF image("");
    image.Create(6, 2, 4); // the 16 standard colours
    ASSERT_TRUE(image.HasDib());
    // Sets the bottom row to indices 9 to 14 and leaves the top row untouched, so it should read
    // back as 0.
    for (int x = 0; x < 6; ++x)
        set_pixel(image, x, 1, x + 9);
    ASSERT_TRUE(image.Write(file("standard.gif")));

    CImageGIF read(file("standard.gif"));
    ASSERT_TRUE(read.Read(""));
    EXPECT_EQ(read.GetPalette()->GetEntry(9), (PaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(read.GetPalette()->GetEntry(15), (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(pixel_at(read, 5, 1), 14);
    EXPECT_EQ(pixel_at(read, 5, 0), 0);
}
