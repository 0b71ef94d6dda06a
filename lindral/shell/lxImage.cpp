/*
 * Fills one image from BMP or DIB files in two independent ways: a decoded bitmap for normal use,
 * and a raw DIB section whose bytes the caller may write to. Both loads go through the same check
 * of the file's first bytes. Constructing an image first sees to the process-wide palette, and
 * that step itself loads an image without remapping, so that the file's colours become the ones
 * later bitmaps are matched to. The two holdings never feed each other; only the size getters look
 * at both.
 */
#include <shell/lxImage.h>

#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>
#include <platform/Folders.h>
#include <shell/image/CPalette.h>

#include <QPainter>

#include <cstdio>

namespace {

bool palette_attempted = false;

bool ends_with(const std::string& text, const std::string& tail)
{
    // The length test must come first: the subtraction is unsigned and would wrap for a text
    // shorter than the tail, and compare would then throw.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The BMP file at `path`, which must start with the BMP file header; null when it does not or
// the reader refuses it.
DibHandle read_bmp_with_header(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    char type[2] = {};
    DibHandle block;
    // Reading the two letters moves the file position, so it is set back to the start before
    // ReadBmp reads the header itself. A file of fewer than two bytes fails the count and gives
    // null.
    if (std::fread(type, 1, 2, file) == 2 && type[0] == 'B' && type[1] == 'M' &&
        std::fseek(file, 0, SEEK_SET) == 0)
        block = ReadBmp(file);
    std::fclose(file);
    return block;
}

} // namespace

CPalette& GetApplicationPalette()
{
    static CPalette palette;
    return palette;
}

lxImage::lxImage()
{
    LoadApplicationPalette();
}

void lxImage::LoadApplicationPalette()
{
    if (palette_attempted)
        return;
    // Marked first: the image that loads the palette is an lxImage too.
    palette_attempted = true;
    lxFileName name("lxPalette", "bitmap", 0);
    lxPlace place(name.get_path(), "bitmap");
    const std::string path = place.get_path();
    if (path.empty())
        return;
    lxImage loader;
    // Only the side effect on the application palette is wanted; the pixels go away with the local
    // image.
    loader.LoadBitmapFile(path, false);
}

bool lxImage::LoadBitmapFile(const std::string& path, bool remap)
{
    // Kept even when the load fails: LoadDefaultBitmap with an empty name reads the wanted size
    // from it.
    file_name = path;
    DibHandle block = read_bmp_with_header(path);
    if (!block)
        return false;
    const BitmapInfoHeader info = block->GetInfo();
    // A clr_used of 0 stands for the full table of the depth, so 8 bits give 1 << 8 = 256 colours.
    // The shift is done in 64 bits because a depth of 32 would overflow a 32-bit one.
    const std::uint64_t colours =
        info.clr_used != 0 ? info.clr_used : (std::uint64_t(1) << info.bit_count);
    if (colours <= std::uint64_t(MaxPaletteEntries)) {
        CPalette& application = GetApplicationPalette();
        if (remap) {
            // Nothing to bring the bitmap onto while the application palette is empty.
            if (application.GetSafeHandle())
                RemapDibToPalette(block.get(), application.GetSafeHandle());
        } else if (PaletteHandle palette = PaletteFromColorTable(block.get(), 0)) {
            // Reached only when the file yielded a palette, so a bitmap without one leaves the
            // application palette as it was.
            application.DeleteObject();
            application.Attach(std::move(palette));
        }
    }
    // Decoding follows the remap, which works on the block. The members are assigned only after it
    // succeeds.
    QImage loaded = DibToImage(*block);
    if (loaded.isNull())
        return false;
    image = std::move(loaded);
    dimension = QSize(info.width, info.height);
    return true;
}

bool lxImage::LoadDefaultBitmap(const std::string& name)
{
    std::string base = name.empty() ? file_name : name;
    // Only the file's own name tells the size: folder names may hold any digits.
    const std::size_t slash = base.rfind('/');
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    // For "icons32/open.bmp" the folder is gone by now and this leaves "open"; no "32" is found
    // and the 16 x 16 bitmap is loaded.
    for (std::size_t at; (at = base.find(".bmp")) != std::string::npos;)
        base.erase(at, 4);
    return LoadBitmap(base.find("32") != std::string::npos ? DefaultBitmap32 : DefaultBitmap16);
}

bool lxImage::LoadDibSection(const std::string& path, std::uint8_t** bits)
{
    if (dib_section)
        return true;
    std::string name = path;
    // The ending is compared with its case, so "a.BMP" is loaded under its own name without a look
    // for a ".dib" file.
    if (ends_with(path, ".bmp")) {
        const std::string dib_name = path.substr(0, path.size() - 4) + ".dib";
        if (Folders::exists(dib_name))
            name = dib_name;
    }
    file_name = name;
    DibHandle block = read_bmp_with_header(name);
    if (!block)
        return false;
    dib_section = std::move(block);
    // The address points into the block this image owns. A section once held is not replaced, so
    // later calls do not invalidate it.
    if (bits)
        *bits = dib_section->Bits();
    return true;
}

bool lxImage::DrawDibSection(QPainter* painter, int x, int y) const
{
    if (!painter || !dib_section)
        return false;
    // Decoded at every draw: the caller may have changed the pixels since.
    const QImage section = DibToImage(*dib_section);
    if (section.isNull())
        return false;
    painter->drawImage(x, y, section);
    return true;
}

int lxImage::GetWidth() const
{
    return dib_section ? dib_section->GetInfo().width : dimension.width();
}

int lxImage::GetHeight() const
{
    return dib_section ? dib_section->GetInfo().height : dimension.height();
}
