#include "WriterLock.h"

#include "TextFile.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Short waits that grow a little, up to a bound: a lock is held for one read and save.
struct Pause
{
    std::chrono::microseconds next;
    std::chrono::microseconds longest;

    bool wait_until(std::chrono::steady_clock::time_point deadline)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(next, deadline - now));
        next = std::min(next * 2, longest);
        return true;
    }
};

} // namespace

WriterLock::WriterLock(const std::string& file)
    : lock_file(QString::fromUtf8(file + ".lock")), folder(folder_of(file))
{
}

WriterLock::~WriterLock()
{
    leave_turnstile();
}

bool WriterLock::acquire(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    turnstile = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Without a turnstile (a file system that has no locks) waiting is unfair, not unsafe.
    bool queued = turnstile < 0;
    // The turnstile is free only while its last holder saves, about a millisecond: a waiter that
    // slept longer would miss it again and again, so it looks at it often.
    Pause pause{std::chrono::microseconds(100), std::chrono::microseconds(400)};
    while (!queued) {
        if (::flock(turnstile, LOCK_EX | LOCK_NB) == 0) {
            queued = true;
        } else if (errno == EWOULDBLOCK || errno == EINTR) {
            if (!pause.wait_until(deadline))
                break;
        } else {
            leave_turnstile();
            queued = true;
        }
    }
    bool locked = false;
    if (queued) {
        pause = Pause{std::chrono::microseconds(500), std::chrono::microseconds(8000)};
        while (!(locked = lock_file.tryLock(0)) && pause.wait_until(deadline)) {
        }
    }
    leave_turnstile();
    return locked;
}

void WriterLock::leave_turnstile()
{
    if (turnstile >= 0)
        ::close(turnstile); // also ends the flock
    turnstile = -1;
}
