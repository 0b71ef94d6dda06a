#pragma once

#include <QCursor>
#include <QPixmap>

// The work bar's own cursors and its program overlay, drawn in code.
namespace workbar_resources {
inline constexpr int no_drop_cursor = 1129;
inline constexpr int folder_cursor = 1130; // over folder headers
inline constexpr int drag_cursor = 1131;
inline constexpr int program_overlay = 1045;

// The cursor of that id; the arrow for an id it does not know. Made once.
QCursor cursor(int id);
// The program overlay at `size` x `size` pixels: a white box with a black arrow in its lower
// left corner, transparent elsewhere.
QPixmap program_overlay_icon(int size);
} // namespace workbar_resources
