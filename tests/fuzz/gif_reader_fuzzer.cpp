// Feeds arbitrary bytes to the GIF reader. Whatever it makes of them, image or partial image, is
// written again by the GIF writer and read back: that file must read whole and give the same
// pixels and colours, so the writer has to hold up for any image the reader can produce.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <shell/image/GifCodec.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Big enough for every interesting path, small enough that a header claiming a large image does
// not turn each run into a megabyte memset.
constexpr std::size_t FuzzMaxPixels = 1u << 16;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "gif_reader_fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GifReadResult read = DecodeGif(data, size, FuzzMaxPixels);
    const GifImage& image = read.image;
    if (image.width == 0) {
        check(!read.ok(), "an image without pixels read as a success");
        return 0;
    }
    check(image.width > 0 && image.height > 0 &&
              image.pixels.size() == std::size_t(image.width) * std::size_t(image.height),
          "pixel count does not match the size");
    check(image.color_count >= 0 && image.color_count <= 256, "colour count out of range");

    std::vector<std::uint8_t> file;
    check(EncodeGif(image, file) == GifStatus::ok, "the writer refused a read image");
    GifReadResult again = DecodeGif(file.data(), file.size(), FuzzMaxPixels);
    check(again.ok(), "a written image does not read back");
    check(again.image.width == image.width && again.image.height == image.height,
          "the size changed on the way back");
    check(again.image.pixels == image.pixels, "the pixels changed on the way back");
    check(again.image.interlaced == image.interlaced, "the interlace flag changed");
    for (int i = 0; i < image.color_count; ++i)
        check(again.image.palette[i] == image.palette[i], "a colour changed on the way back");
    return 0;
}
