#pragma once

#include <com/COleMessageFilter.h>

#include <functional>

class QEventLoop;

namespace com_detail {
// Runs `loop` until it is quit, as an outgoing call waits: incoming calls, posted events,
// painting and timers are served, user input stays queued. When the registered filter's
// message-pending delay passes first and its not-responding handling is on, it hears of it, with
// the server that `server_task` names, and may ask to hear again or cancel the wait. False when
// the filter cancelled it (the loop has quit then).
bool serve_while_waiting(QEventLoop& loop, const std::function<HTASK()>& server_task);
} // namespace com_detail
