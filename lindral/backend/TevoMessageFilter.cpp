/*
 * Answers a not-responding callback with the milliseconds to go on waiting, or with the cancel
 * code when the user gives up.
 */
#include <backend/TevoMessageFilter.h>

#include <platform/Prompt.h>

#include <algorithm>
#include <climits>

namespace {

// Clamps to 1 through INT_MAX, so 0 becomes 1.
int milliseconds(unsigned n)
{
    return static_cast<int>(std::clamp(n, 1u, static_cast<unsigned>(INT_MAX)));
}

} // namespace

int TevoMessageFilter::OnNotRespondingDialog(HTASK)
{
    busy = 1;
    const unsigned waited = GetCallWaitTime();
    // With a delay of 30000 and 12000 waited, 18000 remain.
    if (waited < prompt_delay)
        return milliseconds(prompt_delay - waited);
    Prompt prompt("Lindral", "The Tevo server is not responding.\n"
                             "Keep waiting for it, or cancel the call?");
    prompt.AddButton(IDRETRY, "Keep Waiting");
    prompt.AddButton(IDCANCEL, "Cancel");
    prompt.SetCancelId(IDCANCEL);
    if (prompt.DoModal() == IDRETRY)
        return milliseconds(prompt_delay);
    return CancelCall;
}
