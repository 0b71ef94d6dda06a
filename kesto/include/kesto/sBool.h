#pragma once

// A flag stored as the number 0 or 1, so that any non-zero input reads back as exactly 1.
class sBool
{
public:
    sBool() = default;
    sBool(int v) : value(v != 0 ? 1 : 0) {}
    sBool(const sBool&) = default;
    sBool& operator=(const sBool&) = default;

    operator int() const { return value; }

private:
    int value = 0;
};
