#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// Bitmaps are QImages; a null image is "no bitmap". Colours are COLORREF values (red in the low
// byte, blue in the third); -1 means no colour. Pixels are copied as they are when stretched:
// no smoothing, as the portal's images are small icons whose transparent colour must stay exact.

// A rectangle in pixels, stored top, left, bottom, right.
struct Rect16
{
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

constexpr long no_colour = -1;

// The bitmap of a resource id of the control library (":/sitewalker/bitmaps/<id>.bmp"), or none.
QImage LoadModuleBitmap(std::uint16_t id);
// Top 0, left 0, bottom the bitmap's height, right its width.
void GetBitmapRect(const QImage& bitmap, Rect16& out);
void SetRect16(Rect16& out, int left, int top, int right, int bottom);
// The same rectangle as a QRect; nothing without a rectangle.
void Rect16ToRect(const Rect16* rect, QRect& out);
// Copies the whole bitmap, stretched, onto the rectangle. Without a painter there is no surface
// to draw on (the screen is never drawn here) and nothing happens.
void DrawBitmap(QPainter* dc, const QImage& bitmap, const Rect16& destination);
// Draws the bitmap stretched onto the rectangle; its pixels of the transparent colour leave the
// destination visible. Returns 0.
int TransparentBlit(QPainter& dc, const QImage& bitmap, const Rect16& destination,
                    long transparent);
// A new bitmap of the rectangle's size (the source's without one), filled with the background
// unless it is -1, with the source drawn onto it: transparently when a transparent colour is
// given, else opaque. False, and `out` null, without a source.
bool MakeImageBitmap(const QImage& source, QImage& out, const Rect16* rect, long background,
                     long transparent);
// A bitmap as wide as both and as high as `a`: `a` at the left, `b` right after it, both at the
// top.
QImage ConcatBitmaps(const QImage& a, const QImage& b);
// The bitmap of a ".bmp" file, or none: also when the file's offsets and sizes do not fit in the
// file or its image is larger than bmp_side_limit on a side.
QImage LoadBmpFile(const std::string& path);
constexpr int bmp_side_limit = 4096;
// The whole file with a zero byte appended; false when it cannot be read.
bool ReadFileToBuffer(const std::string& path, std::vector<char>& out);
// True for the codes 0 to 32 (the control characters and the blank).
constexpr bool IsBlank(unsigned char c)
{
    return c <= 32;
}
