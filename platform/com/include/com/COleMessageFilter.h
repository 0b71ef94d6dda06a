#pragma once

#include <cstdint>

// The process id of the server that keeps the caller waiting; 0 when it cannot be told.
using HTASK = std::uint32_t;

// The message filter of the UI thread: how an outgoing call to a local server waits. While a call
// waits, incoming calls, posted events, painting and timers are served and user input stays
// queued until the answer is in. When the call has waited longer than the message-pending delay
// and not-responding handling is on, the registered filter's OnNotRespondingDialog is called; its
// answer says whether the call goes on waiting (and whether to ask again) or is cancelled. There
// is no dialog of the runtime's own.
//
// One filter at a time is registered; the filter does not own itself and revokes itself when
// destroyed. Without a registered filter calls wait the same way, telling no one.
class COleMessageFilter
{
public:
    COleMessageFilter() = default;
    virtual ~COleMessageFilter();
    COleMessageFilter(const COleMessageFilter&) = delete;
    COleMessageFilter& operator=(const COleMessageFilter&) = delete;

    // Makes this the filter of the thread, in place of any other. Always true.
    bool Register();
    // Stops being the filter of the thread (nothing when it is not).
    void Revoke();
    bool IsRegistered() const;
    static COleMessageFilter* Registered();

    void EnableNotRespondingDialog(bool enable) { not_responding_enabled = enable; }
    bool IsNotRespondingDialogEnabled() const { return not_responding_enabled; }
    void SetMessagePendingDelay(unsigned milliseconds) { pending_delay = milliseconds; }
    unsigned GetMessagePendingDelay() const { return pending_delay; }

    // Answers of OnNotRespondingDialog; a positive answer n goes on waiting and asks again when
    // the call has waited n milliseconds more.
    static constexpr int WaitOn = 0;      // go on waiting, without being asked again
    static constexpr int CancelCall = -1; // end the wait: the call fails with RPC_E_CALL_CANCELED

    // A call has waited longer than the delay; `task` is the server. The base answers WaitOn.
    virtual int OnNotRespondingDialog(HTASK task);
    // While OnNotRespondingDialog runs: how long the call has waited, in milliseconds.
    unsigned GetCallWaitTime() const { return call_waited; }
    // Set by the runtime's wait before it calls the handler.
    void SetCallWaitTime(unsigned milliseconds) { call_waited = milliseconds; }

private:
    bool not_responding_enabled = true;
    unsigned pending_delay = 8000;
    unsigned call_waited = 0;
};

// The program's end is asked for: every outgoing call that waits now, or starts to wait before the
// next change, gives up (fails with RPC_E_CALL_CANCELED, a server start counts as failed) once it
// has waited `milliseconds` counted from now or from its own start, whichever is later; 0 ends
// the waits in progress at once. A negative value lets calls wait as before.
void CoGiveUpWaitsAfter(int milliseconds);
