#pragma once

#include <QLockFile>

#include <chrono>
#include <string>

// Waits for the right to change a file that several processes read, change and save (the
// registry hives, the ini files). The lock file (QLockFile, "<file>.lock") is what every writer
// honours, earlier versions of the program included. On its own it is not fair: a waiter sleeps
// ever longer between tries, so a process that saves back to back takes it again and again
// while the waiter sleeps. So a waiter first takes a turnstile (a lock on the file's folder) and
// holds it until it has the lock file: a writer that comes back for its next save waits behind
// it at the turnstile. The lock file is released when the WriterLock goes.
class WriterLock
{
public:
    explicit WriterLock(const std::string& file);
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock();

    // True once this process holds the lock file; false when `timeout` passed first.
    bool acquire(std::chrono::milliseconds timeout);

private:
    void leave_turnstile();

    QLockFile lock_file; // unlocked by its destructor
    std::string folder;
    int turnstile = -1;
};
