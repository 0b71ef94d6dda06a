#pragma once

#include <shell/image/UniqueObject.h>

#include <QFont>

#include <optional>
#include <string>

// Font weights.
inline constexpr int FontWeightNormal = 400;
inline constexpr int FontWeightBold = 700;

// A font object: holds at most one font.
class CFont : public UniqueObject
{
public:
    // Makes the font: `height` in pixels (negative: the characters' height, positive: the
    // cell's, both taken as Qt's pixel size; 0: the default size), `weight` 1 to 1000, `face`
    // the family ("Arial" is Liberation Sans where installed, else the default sans font). False
    // when the object holds a font already.
    bool CreateFont(int height, int weight, bool italic, const std::string& face);
    void DeleteObject() { font.reset(); }

    bool IsNull() const { return !font; }
    // The font; the application's default font while none was made.
    QFont GetFont() const { return font ? *font : QFont(); }

private:
    std::optional<QFont> font;
};

// Makes a new font in `font` (any font held goes): weight 700 when bold else 400, italic or not,
// the face given, or GetDefaultFontFace() when it is empty. Fonts here are Unicode: there is no
// character set to choose.
bool CreateAppFont(CFont& font, int height, bool bold, bool italic, const std::string& face = {});

// The family of the system's default GUI font, asked once and kept for the process. Needs the
// application object.
const std::string& GetDefaultFontFace();
