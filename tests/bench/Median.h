#pragma once

// The middle figure of interleaved pairs' ratios: the figure a few runs slowed by the machine's
// other work do not move.

#include <algorithm>
#include <vector>

// The median of `values` (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
