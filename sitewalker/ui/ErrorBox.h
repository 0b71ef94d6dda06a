#pragma once

#include <cstdint>
#include <string_view>

class QWidget;

// Box styles the control passes: the stop icon for errors, the information icon for messages.
inline constexpr unsigned MB_ICONSTOP = 16;
inline constexpr unsigned MB_ICONINFORMATION = 64;

// Shows the text of the error code (SitewalkerErrorText) in a box with the control's caption and
// one OK button, owned by `owner` (the control's window; may be null), and returns when the user
// has closed it. The style's icon bits choose the picture.
void ShowSitewalkerError(QWidget* owner, std::int16_t code, unsigned style,
                         std::string_view text = {}, long number = 0);
