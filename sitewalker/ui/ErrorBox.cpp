/*
 * Builds a one-button prompt for an error code and blocks until it is closed, with the picture
 * taken from the icon bits of the caller's style.
 */
#include "ErrorBox.h"

#include <sitewalker/core/ErrorText.h>

#include <platform/Prompt.h>

namespace {

Prompt::Icon icon_of(unsigned style)
{
    // Only bits 4 to 7 count: a style of 17 masks to 16 and still gives the stop icon.
    switch (style & 0xf0) {
    case MB_ICONSTOP:
        return Prompt::Icon::error;
    case 32:
        return Prompt::Icon::question;
    case 48:
        return Prompt::Icon::warning;
    case MB_ICONINFORMATION:
        return Prompt::Icon::information;
    default:
        return Prompt::Icon::none;
    }
}

} // namespace

void ShowSitewalkerError(QWidget* owner, std::int16_t code, unsigned style, std::string_view text,
                         long number)
{
    Prompt box(SitewalkerErrorCaption, SitewalkerErrorText(code, text, number));
    box.AddButton(IDOK, "OK");
    // The single button doubles as the cancel id, as there is no Cancel button.
    box.SetCancelId(IDOK);
    box.SetIcon(icon_of(style));
    box.DoModal(owner);
}
