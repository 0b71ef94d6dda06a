#include "OnlineDialog.h"

#include <platform/Prompt.h>

int OnlineDialog::DoModal()
{
    Prompt prompt(caption,
                  reason.empty() ? std::string(text) : text + std::string("\n\n") + reason);
    prompt.AddButton(IDRETRY, "Retry");
    prompt.AddButton(IDCANCEL, "Cancel");
    prompt.SetCancelId(IDCANCEL);
    // Anything but Retry leaves the document offline, so the caller only ever sees the two.
    return prompt.DoModal(parent) == IDRETRY ? IDRETRY : IDCANCEL;
}
