/*
 * Keeps one image file behind an implementation chosen by kind. Read makes or reuses that
 * implementation, Write may swap it for one of another kind, and MakeBitmap turns its DIB into a
 * device bitmap. The path and kind stored here follow the last Read, or the last Write that got as
 * far as writing. ConvertGifToBmp chains all three: read as GIF, try the bitmap, write as BMP.
 */
#include <shell/CImage.h>

#include <platform/AsciiText.h>
#include <platform/Folders.h>
#include <shell/CBitmap.h>
#include <shell/CImageGIF.h>
#include <shell/image/CImageBMP.h>
#include <shell/image/CImageImpl.h>

#include <cassert>

namespace {

std::unique_ptr<CImageImpl> make_impl(const std::string& path, int kind)
{
    switch (kind) {
    case ImageKindBmp:
        return std::make_unique<CImageBMP>(path);
    case ImageKindGif:
        return std::make_unique<CImageGIF>(path);
    default:
        return nullptr;
    }
}

// `path` with its extension ".gif" (any case) replaced by ".bmp"; "" when it has none.
std::string bmp_path_for(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // The shortest name accepted has five characters: "dir/a.gif" (9, name at 4) gives
    // "dir/a.bmp", while "dir/.gif" (8) gives "".
    if (path.size() < name + 5) // a name, not only the extension
        return {};
    if (!ascii_equal_ignoring_case(std::string_view(path).substr(path.size() - 4), ".gif"))
        return {};
    return path.substr(0, path.size() - 4) + ".bmp";
}

} // namespace

CImage::CImage(const std::string& new_path, int new_kind)
{
    Read(new_path, new_kind);
}

CImage::~CImage() = default;

bool CImage::Inside(int x, int y) const
{
    assert(impl && "defined only with an implementation");
    return impl && impl->Inside(x, y);
}

bool CImage::CreateImpl(const std::string& new_path, int new_kind)
{
    impl = make_impl(new_path, new_kind);
    return impl != nullptr;
}

bool CImage::SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green,
                        const std::uint8_t* blue)
{
    assert(impl && "defined only with an implementation");
    return impl && impl->SetPalette(count, red, green, blue);
}

bool CImage::IsValid() const
{
    return impl && impl->HasDib();
}

bool CImage::Read(const std::string& new_path, int new_kind)
{
    const bool reuse = impl && new_kind == kind;
    path = new_path;
    kind = new_kind;
    // An unknown kind also drops the implementation held before, so the image is empty afterwards.
    if (!reuse && !CreateImpl(path, kind))
        return false;
    return impl->Read(path);
}

bool CImage::Write(const std::string& new_path, int new_kind)
{
    if (!impl)
        return false;
    if (new_kind != kind) {
        std::unique_ptr<CImageImpl> other = make_impl(new_path, new_kind);
        // Tested before anything is changed, so a refused kind leaves implementation, path and
        // kind as they were.
        if (!other)
            return false;
        // The DIB must move over before the assignment below destroys the old implementation.
        other->TakeOver(*impl);
        impl = std::move(other);
    }
    path = new_path;
    kind = new_kind;
    return impl->Write(path);
}

std::unique_ptr<CBitmap> CImage::MakeBitmap() const
{
    if (!IsValid())
        return nullptr;
    // While a palette is attached the colour table holds indices into it.
    const CImagePalette* palette = impl->GetPalette();
    const bool indexed = palette && (impl->GetColorType() & ImageColorPalette) != 0;
    QImage image = DibToImage(*impl->GetDib(), indexed ? palette->GetSafeHandle() : nullptr);
    if (image.isNull())
        return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    // Set here because Attach does not touch the dimension; it also has to precede the move of
    // `image`.
    bitmap->SetBitmapDimension(image.width(), image.height());
    bitmap->Attach(std::move(image));
    return bitmap;
}

bool ConvertGifToBmp(const std::string& path)
{
    if (!Folders::exists(path))
        return false;
    const std::string bmp_path = bmp_path_for(path);
    if (bmp_path.empty())
        return false;
    CImage image(path, ImageKindGif);
    // The constructor drops Read's result, so this is the test that the GIF gave a picture; the
    // bitmap itself is thrown away.
    if (!image.MakeBitmap())
        return false;
    return image.Write(bmp_path, ImageKindBmp);
}
