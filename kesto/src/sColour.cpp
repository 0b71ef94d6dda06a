#include <kesto/sColour.h>

#include "AsciiCase.h"

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

sColour::sColour(const char* text)
{
    if (!text)
        return;
    // Blanks, brackets and the like are dropped so that "RGB( 10, 20, 30 )" reads as
    // "rgb10,20,30". Bytes outside ASCII are dropped whole: in UTF-8 every byte of a multibyte
    // character is above 0x7F, so no character is ever split.
    std::string filtered;
    for (const char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            continue;
        const char c = kesto_ascii::to_lower(*p);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || std::strchr(",;:.", c))
            filtered += c;
    }

    if (filtered.compare(0, 3, "rgb") == 0) {
        std::istringstream in(filtered.substr(3));
        int rgb[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                in.get(); // the one separator between two components
            if (!(in >> rgb[i])) {
                rgb[i] = 0; // a failed read may store a limit value; missing stays 0
                break;
            }
        }
        set(rgb[0], rgb[1], rgb[2]);
        return;
    }

    std::istringstream in(filtered);
    long v = 0;
    if (in >> v)
        value = static_cast<std::uint32_t>(v);
}

void sColour::set(int r, int g, int b)
{
    // Unsigned arithmetic: out-of-range components from a file wrap instead of overflowing.
    value = (static_cast<std::uint32_t>(r) << 16) + static_cast<std::uint32_t>(g) * 256u +
            static_cast<std::uint32_t>(b);
}

void sColour::write(std::ostream& os) const
{
    os << "rgb(" << red() << ',' << green() << ',' << blue() << ')';
}

std::ostream& operator<<(std::ostream& os, const sColour& colour)
{
    colour.write(os);
    return os;
}
