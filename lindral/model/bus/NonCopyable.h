#pragma once

// The base of a class whose objects are neither copied nor assigned: an interface the program
// installs as a service, an index or a state that others point into, a scope guard. It is no
// interface of its own: nothing is deleted through it.
class NonCopyable
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};
