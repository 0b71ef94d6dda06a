#include <com/COleMessageFilter.h>

#include "ComWait.h"

#include <QEventLoop>
#include <QTimer>

namespace {
COleMessageFilter* registered_filter = nullptr; // not owned; the UI thread's filter
} // namespace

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

void com_detail::serve_while_waiting(QEventLoop& loop, const std::function<HTASK()>& server_task)
{
    QTimer pending;
    pending.setSingleShot(true);
    // Never early: a coarse timer may fire 5 % before its time.
    pending.setTimerType(Qt::PreciseTimer);
    if (COleMessageFilter* filter = COleMessageFilter::Registered()) {
        // The filter is looked up again when the delay has passed: an incoming call served
        // meanwhile may have replaced or revoked it.
        QObject::connect(&pending, &QTimer::timeout, [&server_task] {
            COleMessageFilter* now = COleMessageFilter::Registered();
            if (!now || !now->IsNotRespondingDialogEnabled())
                return;
            try {
                (void)now->OnNotRespondingDialog(server_task ? server_task() : 0);
            } catch (...) {
                // The handler only records; a fault of its own must not end the wait.
            }
        });
        pending.start(static_cast<int>(filter->GetMessagePendingDelay()));
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
