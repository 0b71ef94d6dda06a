#pragma once

#include <shell/image/CImageImpl.h>

#include <string>

// The BMP file kind of the image classes: reads any BMP file the DIB reader takes, and writes the
// image as a BMP file with the palette's colours in its colour table.
class CImageBMP : public CFileImageImpl
{
public:
    using CFileImageImpl::CFileImageImpl;

    // A non-empty `path` replaces the stored one; the stored path is read. The file's colour
    // table becomes the image's palette. False when the file is refused; the image stays as it
    // was.
    bool Read(const std::string& path) override;
    // A non-empty `path` replaces the stored one; the image is written there. False without a
    // DIB or when the file cannot be written whole (no partial file is left).
    bool Write(const std::string& path) override;
};
