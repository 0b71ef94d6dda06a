#pragma once

#include <cstdint>
#include <iosfwd>

// A colour held as 0xRRGGBB (red in the high byte). The Windows order 0x00BBGGRR exists only at
// the unsigned long conversions, where platform code and stored numbers expect it.
class sColour
{
public:
    sColour() = default;
    // v is 0xRRGGBB.
    sColour(long v) : value(static_cast<std::uint32_t>(v)) {}
    // v is in the Windows order 0x00BBGGRR.
    sColour(unsigned long v) : value(swap_red_blue(static_cast<std::uint32_t>(v))) {}
    // Components are not masked: callers pass 0 to 255.
    sColour(int r, int g, int b) { set(r, g, b); }
    // Reads "rgb(r,g,b)" in any case and spacing, or one decimal number taken as 0xRRGGBB;
    // any other text (and null) gives black.
    sColour(const char* text);
    sColour(const sColour&) = default;
    sColour& operator=(const sColour&) = default;
    ~sColour() = default;

    void set(int r, int g, int b);

    int red() const { return (value >> 16) & 0xFF; }
    int green() const { return (value >> 8) & 0xFF; }
    int blue() const { return value & 0xFF; }

    // The colour in the Windows order 0x00BBGGRR.
    operator unsigned long() const { return swapRnB(); }
    // The colour as 0xRRGGBB.
    operator long() const { return static_cast<long>(value); }

    // Writes the form "rgb(255,0,0)", which the text constructor reads back.
    void write(std::ostream& os) const;

protected:
    unsigned long swapRnB() const { return swap_red_blue(value); }

private:
    static std::uint32_t swap_red_blue(std::uint32_t v)
    {
        return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }

    std::uint32_t value = 0;
};

std::ostream& operator<<(std::ostream& os, const sColour& colour);
