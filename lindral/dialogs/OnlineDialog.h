#pragma once

#include <string>
#include <utility>

class QWidget;

// The question put to the user when a workplace document cannot connect to the back end: retry
// the connection, or go on without one. The dialog changes nothing itself; the caller acts on
// the answer. Made on the caller's stack for one modal run.
class OnlineDialog
{
public:
    enum { IDD = 1009 };

    static constexpr const char* caption = "Connection failure";
    static constexpr const char* text =
        "There is a connection problem.\n\nDo you want to retry the connection, or cancel this "
        "action?\n\n(If you press cancel, you must close your Lindral document and reopen it to "
        "reestablish a connection)";

    // `parent` (not owned): the splash window while it shows, else null. `reason`: what is
    // missing, shown below the question; none when empty.
    explicit OnlineDialog(QWidget* parent = nullptr, std::string reason = {})
        : parent(parent), reason(std::move(reason))
    {
    }

    // IDRETRY (4) for Retry; IDCANCEL (2) for Cancel, the close box and Escape.
    int DoModal();

private:
    QWidget* parent = nullptr; // not owned
    std::string reason;
};
