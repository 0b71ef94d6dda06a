// Feeds arbitrary bytes to the navigator control's loader of atom images (".bmp" files from the
// portal server) and draws what it loaded as the tree view does.
//
// A file that does not begin with "BM", or whose header names an image larger than the limit on a
// side, loads as no image; an image loaded has the header's width and height. It is then drawn
// onto a bitmap of the tree's image size, with and without a transparent colour, and joined to
// another: the sizes must be the ones asked for.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/draw/DrawingHelpers.h>

#include <QGuiApplication>
#include <QImage>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using fuzz::check;

std::int64_t little_endian(const std::uint8_t* data, int bytes)
{
    std::int64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | data[i];
    return value;
}

const std::string& file_path()
{
    static const std::string path = fuzz::scratch_file("control_bmp_fuzz", ".bmp");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "control_bmp_fuzzer";
        static char* argv[] = {name, nullptr};
        // Never destroyed: at exit it would tear down after statics its post routines need.
        static QGuiApplication* application = new QGuiApplication(argc, argv);
        static_cast<void>(application);
        return true;
    }();
    static_cast<void>(started);

    const std::string& path = file_path();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(static_cast<bool>(out), "the image file could not be written");
    }
    const QImage image = LoadBmpFile(path);
    ::unlink(path.c_str());
    if (image.isNull())
        return 0;

    check(size >= 26 && data[0] == 'B' && data[1] == 'M', "an image without a BMP header");
    const std::int64_t info_size = little_endian(data + 14, 4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (info_size == 12) {
        width = little_endian(data + 18, 2);
        height = little_endian(data + 20, 2);
    } else {
        check(size >= 26 + 4 && info_size >= 40, "an image with a short information header");
        width = static_cast<std::int32_t>(little_endian(data + 18, 4));
        height = static_cast<std::int32_t>(little_endian(data + 22, 4));
    }
    check(width > 0 && width <= bmp_side_limit && height != 0 && height >= -bmp_side_limit &&
              height <= bmp_side_limit,
          "an image beyond the limit loaded");
    check(image.width() == width && image.height() == (height < 0 ? -height : height),
          "the image is not the size its header gives");

    Rect16 item;
    SetRect16(item, 0, 0, 16, 16);
    for (const long transparent : {-1L, 0xff00ffL}) {
        QImage drawn;
        check(MakeImageBitmap(image, drawn, &item, 0xc0c0c0L, transparent) &&
                  drawn.width() == 16 && drawn.height() == 16,
              "the image is not drawn at the tree's size");
        const QImage joined = ConcatBitmaps(drawn, image);
        check(joined.width() == 16 + image.width() && joined.height() == 16,
              "the joined bitmap has another size");
    }
    return 0;
}
