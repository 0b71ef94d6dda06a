#include <com/COleMessageFilter.h>

#include "ComWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace {
COleMessageFilter* registered_filter = nullptr; // not owned; the UI thread's filter
int give_up_ms = -1;
std::vector<QTimer*> give_up_timers; // one for each wait in progress, innermost last
} // namespace

void CoGiveUpWaitsAfter(int milliseconds)
{
    give_up_ms = milliseconds;
    for (QTimer* timer : give_up_timers) {
        if (milliseconds < 0)
            timer->stop();
        else
            timer->start(milliseconds);
    }
}

COleMessageFilter::~COleMessageFilter()
{
    Revoke();
}

bool COleMessageFilter::Register()
{
    registered_filter = this;
    return true;
}

void COleMessageFilter::Revoke()
{
    if (registered_filter == this)
        registered_filter = nullptr;
}

bool COleMessageFilter::IsRegistered() const
{
    return registered_filter == this;
}

COleMessageFilter* COleMessageFilter::Registered()
{
    return registered_filter;
}

int COleMessageFilter::OnNotRespondingDialog(HTASK)
{
    return 0;
}

bool com_detail::serve_while_waiting(QEventLoop& loop, const std::function<HTASK()>& server_task)
{
    QTimer pending;
    pending.setSingleShot(true);
    // Never early: a coarse timer may fire 5 % before its time.
    pending.setTimerType(Qt::PreciseTimer);
    bool cancelled = false;
    QElapsedTimer clock;
    clock.start();
    if (COleMessageFilter* filter = COleMessageFilter::Registered()) {
        // The filter is looked up again when the delay has passed: an incoming call served
        // meanwhile may have replaced or revoked it.
        QObject::connect(&pending, &QTimer::timeout, [&] {
            COleMessageFilter* now = COleMessageFilter::Registered();
            if (!now || !now->IsNotRespondingDialogEnabled())
                return;
            int answer = COleMessageFilter::WaitOn;
            now->SetCallWaitTime(static_cast<unsigned>(clock.elapsed()));
            try {
                answer = now->OnNotRespondingDialog(server_task ? server_task() : 0);
            } catch (...) {
                // A fault of the handler's own must not end the wait.
            }
            if (answer == COleMessageFilter::CancelCall) {
                cancelled = true;
                loop.quit();
            } else if (answer > 0) {
                pending.start(answer);
            }
        });
        pending.start(static_cast<int>(filter->GetMessagePendingDelay()));
    }
    QTimer give_up;
    give_up.setSingleShot(true);
    give_up.setTimerType(Qt::PreciseTimer);
    QObject::connect(&give_up, &QTimer::timeout, [&] {
        cancelled = true;
        loop.quit();
    });
    if (give_up_ms >= 0)
        give_up.start(give_up_ms);
    give_up_timers.push_back(&give_up);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::erase(give_up_timers, &give_up);
    return !cancelled;
}
