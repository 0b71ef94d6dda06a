#pragma once

#include <com/COleMessageFilter.h>

// The UI thread's message filter while calls to the back end's server wait: it never shows a
// not-responding dialog and only records that the server kept the caller waiting longer than
// the message-pending delay. The query links switch its not-responding handling on around their
// calls; the workplace document clears `busy` after a failed connection.
class TevoMessageFilter : public COleMessageFilter
{
public:
    TevoMessageFilter() = default;

    // Sets busy; the pending call is neither cancelled nor retried and goes on waiting.
    int OnNotRespondingDialog(HTASK task) override;

    int busy = 0; // 1 once a call outlasted the delay
};
