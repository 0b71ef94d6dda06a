#pragma once

#include <shell/image/CImageImpl.h>

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

class CBitmap;

// Kinds of image file.
inline constexpr int ImageKindBmp = 0;
inline constexpr int ImageKindGif = 2;

// One image file of a kind, held by an implementation of that kind (CImageBMP, CImageGIF) as a
// DIB with an optional palette. Writing as another kind hands the DIB over to an implementation
// of the new kind without copying it.
//
// The operations that forward to the implementation are defined only while IsValid is true.
class CImage
{
public:
    // Reads the file: CImage(path, kind) is Read(path, kind) on an empty image.
    CImage(const std::string& path, int kind);
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    virtual int GetEffWidth() const { return forwarded(&CImageImpl::GetEffWidth); }
    virtual int GetWidth() const { return forwarded(&CImageImpl::GetWidth); }
    virtual int GetHeight() const { return forwarded(&CImageImpl::GetHeight); }
    virtual int GetDepth() const { return forwarded(&CImageImpl::GetDepth); }
    virtual int GetColorType() const { return forwarded(&CImageImpl::GetColorType); }
    virtual bool Inside(int x, int y) const;
    // Replaces the implementation by a new one of `kind` for `path`; false, and no
    // implementation, for a kind other than ImageKindBmp and ImageKindGif.
    virtual bool CreateImpl(const std::string& path, int kind);
    virtual bool SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green,
                            const std::uint8_t* blue);
    virtual CImagePalette* GetPalette() const { return forwarded(&CImageImpl::GetPalette); }
    // True when there is an implementation with a DIB.
    virtual bool IsValid() const;
    // The implementation, or null; owned by the image.
    virtual CImageImpl* GetImpl() const { return impl.get(); }
    virtual std::uint8_t* GetBits() const { return forwarded(&CImageImpl::GetBits); }

    // Reads the file as `kind`, reusing the implementation when the kind stays. False when the
    // kind is unknown or the implementation's read fails.
    bool Read(const std::string& path, int kind);
    // Writes the image as a file of `kind`. False without an implementation, for an unknown kind
    // (the image stays as it was) or when the write fails.
    bool Write(const std::string& path, int kind);
    // A new device bitmap of the image in its own colours (owned by the caller); null without a
    // DIB or when the DIB cannot be turned into a bitmap.
    std::unique_ptr<CBitmap> MakeBitmap() const;

private:
    // What `get` of the implementation answers; without one 0 or null.
    template <class Result> Result forwarded(Result (CImageImpl::*get)() const) const
    {
        assert(impl && "defined only with an implementation");
        return impl ? (impl.get()->*get)() : Result();
    }

    int kind = -1;
    std::string path;
    std::unique_ptr<CImageImpl> impl; // owned; null until a kind is known
};

// Converts the GIF file at `path` (its name ends in ".gif") into the BMP file beside it: the
// same name with the extension ".bmp", replacing one that exists. True when the BMP was written;
// false when there is no such file, the GIF gives no bitmap or the write fails (no partial file
// stays).
bool ConvertGifToBmp(const std::string& path);
