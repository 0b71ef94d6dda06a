#pragma once

class sElement;
class sKey;

// Positions and sizes come from diagram files, which may hold any number. Every painter reads
// them here, held to +-limit model units, so that the sums, halves, thirds and products the
// painters and the view take of them (and the device units at the highest zoom) stay far inside
// an int. A value beyond the bound is drawn at the bound; the first such value of a diagram is
// logged.
namespace model_units {

inline constexpr int limit = 1 << 20;
// Font sizes: a text laid out in a larger font would measure beyond the bound of positions.
inline constexpr int font_limit = 1 << 10;

// The attribute read as a number (a fraction rounds half up; no number reads 0), held to
// +-bound.
int read(const sElement& model, const sKey& key, int bound = limit);
// A value computed from model units, taken wide, held to the bound.
int hold(long long value);
// A new diagram is being built: its first value beyond the bound is logged again.
void start_diagram();

} // namespace model_units
