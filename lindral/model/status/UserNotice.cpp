#include <model/status/UserNotice.h>

#include <model/places/LogError.h>
#include <model/status/StatusPanes.h>

Service<NoticeTarget>& notice_target()
{
    static Service<NoticeTarget> target;
    return target;
}

void notify_user(const std::string& text)
{
    // No numbered entry of the log describes these problems: the entry carries the text itself.
    LogError(0, 1, text);
    show_notice(text);
}

void show_notice(const std::string& text)
{
    if (const NoticeTarget& target = notice_target().get())
        target(text);
    else
        SetStatusPaneText(status_pane::message, text);
}
