#pragma once

#include <com/COleMessageFilter.h>

// The UI thread's message filter while calls to the back end's server wait. A call that outlasts
// the message-pending delay only marks the filter busy: back-end calls often take seconds. One
// that has waited the prompt delay in all (a server that hangs) asks the user whether to keep
// waiting or to cancel the call, and asks again after each further prompt delay. Start-up installs
// it with the not-responding handling off; every call that reaches the back end's server switches
// it on for its wait (the dispatch driver, and the query links around their calls), so no call
// to a server that stopped answering is without a way out. The workplace document clears `busy`
// after a failed connection.
class TevoMessageFilter : public COleMessageFilter
{
public:
    TevoMessageFilter() = default;

    // Sets busy; goes on waiting until the prompt delay, then answers as the user chooses.
    int OnNotRespondingDialog(HTASK task) override;

    // How long a call waits in all before the user is asked, in milliseconds.
    void SetPromptDelay(unsigned milliseconds) { prompt_delay = milliseconds; }

    int busy = 0; // 1 once a call outlasted the delay

private:
    unsigned prompt_delay = 30000;
};
