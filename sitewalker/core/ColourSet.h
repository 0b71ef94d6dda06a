#pragma once

// The control's three colours, as 0x00BBGGRR values; -1 where a colour is not set. Atoms hold a
// reference to the control's own set, so a colour change reaches every image made afterwards.
struct ColourSet
{
    long local_transparent = -1;  // shows the background in the control's own bitmaps
    long remote_transparent = -1; // shows the background in images loaded from the server
    long background = -1;
};
