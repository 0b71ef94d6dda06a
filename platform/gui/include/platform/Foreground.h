#pragma once

#include <string>

class QWidget;

// Brings a top-level window of this program to the front for a request that another process of
// the desktop session made (a later start of the program, say): a minimized window is restored,
// raised and activated. `startup_id` is what the desktop gave that process: on X11 its startup
// id, whose "_TIME<n>" part is the time of the user's action (so that the window manager lets
// the activation through), on Wayland its activation token. UI thread only.
void BringWindowToFront(QWidget* window, const std::string& startup_id);

// What the desktop gave this process to bring its window to the front with: the X11 startup id
// or the Wayland activation token; empty when it gave none.
std::string DesktopStartupId();
