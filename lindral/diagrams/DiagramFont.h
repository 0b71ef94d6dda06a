#pragma once

class sElement;

// The text look a diagram element asks for through its font attributes.
struct FontSpec
{
    int size = 0;
    bool is_italic = false;
    bool is_bold = false;

    // size := "font.size" read as a number; the two flags are true when they read non-zero.
    void read(const sElement& element);
};
