// Feeds arbitrary bytes to the BMP reader, as a file with a BMP file header or as a bare DIB.
// Whatever block it accepts must describe a bitmap it holds whole; its pixels are decoded, it is
// brought onto a palette, and it is written again and read back: that file must give the same
// block byte for byte.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <shell/image/DibBlock.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Big enough for every path of the decoder, small enough that a header claiming a large RLE
// bitmap does not turn each run into a large fill.
constexpr std::size_t FuzzMaxPixels = 1u << 16;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "bmp_reader_fuzzer: %s\n", what);
        std::abort();
    }
}

DibHandle read_bytes(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return nullptr;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    check(file != nullptr, "fmemopen failed");
    DibHandle block = ReadBmp(file);
    std::fclose(file);
    return block;
}

bool small_enough(const DibBlock& block)
{
    const BitmapInfoHeader info = block.GetInfo();
    return std::size_t(info.width) * std::size_t(info.height) <= FuzzMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DibHandle block = read_bytes(data, size);
    if (!block)
        return 0;
    check(block->IsValid(), "the reader accepted a block that does not hold its bitmap");

    // Written and read back: the same block.
    char* written = nullptr;
    std::size_t written_size = 0;
    std::FILE* out = open_memstream(&written, &written_size);
    check(out != nullptr, "open_memstream failed");
    check(WriteBmp(out, *block), "the writer refused a block the reader made");
    std::fclose(out);
    DibHandle again = read_bytes(reinterpret_cast<const std::uint8_t*>(written), written_size);
    std::free(written);
    check(again != nullptr, "a written block does not read back");
    check(again->size() == block->size() &&
              std::memcmp(again->data(), block->data(), block->size()) == 0,
          "the block changed on the way back");

    std::vector<std::uint32_t> argb;
    if (small_enough(*block))
        check(DibToArgb(*block, nullptr, argb), "a valid block does not decode");

    PaletteHandle palette = PaletteFromColorTable(block.get(), 0);
    check(FillColorTable(block.get(), nullptr, DibPalColors), "indices do not fill the table");
    if (small_enough(*block) && palette)
        check(DibToArgb(*block, palette.get(), argb), "the table of indices does not decode");
    check(FillColorTable(block.get(), palette.get(), DibRgbColors), "colours do not fill it");

    LogicalPalette target;
    target.entries = {{0, 0, 0, 0},   {255, 255, 255, 0}, {255, 0, 0, 0},  {0, 255, 0, 0},
                      {0, 0, 255, 0}, {192, 192, 192, 0}, {128, 64, 32, 0}};
    const bool indexed = block->GetInfo().bit_count <= 8;
    check(RemapDibToPalette(block.get(), &target) == indexed, "remapping answered wrongly");
    check(block->IsValid(), "remapping spoilt the block");
    if (small_enough(*block))
        check(DibToArgb(*block, nullptr, argb), "a remapped block does not decode");
    return 0;
}
