#pragma once

#include <shell/image/CImageImpl.h>
#include <shell/image/GifCodec.h>

#include <string>

// The GIF file kind of the image classes: reads the first image of a GIF file into an 8-bit DIB
// with the file's palette (transparency as light grey, which the image lists mask), and writes
// an image of 1, 4 or 8 bits as a GIF87a file with a 256-entry colour table.
class CImageGIF : public CFileImageImpl
{
public:
    using CFileImageImpl::CFileImageImpl;

    // A non-empty `path` replaces the stored one; the stored path is read. False when the file
    // cannot be read or is not a GIF (the image stays as it was), and when the file is malformed
    // or cut short: then the image holds the DIB as far as it was decoded, if it got that far.
    bool Read(const std::string& path) override;
    // A non-empty `path` replaces the stored one; the image is written there. False without a
    // DIB, for more than 8 bits a pixel, and when the file cannot be created or written (no
    // partial file is left); the last three show their message as a prompt with an OK button.
    bool Write(const std::string& path) override;

    // Why the last Read or Write failed; GifStatus::ok after a success.
    GifStatus GetStatus() const { return status; }

private:
    GifStatus status = GifStatus::ok;
};
