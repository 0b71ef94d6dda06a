#pragma once

#include <utility>

// A program-wide replaceable service: one value that callers reach through get() and that the
// program installs at start-up (a frame, a presenter, a finder, a factory) or a test replaces.
// T is what is held: a pointer to an interface (not owned), a std::function, or a small value.
// install() hands back the value it replaces, so that whoever installs can put it back;
// ScopedService does that at the end of a scope. UI thread only.
template <class T>
class Service
{
public:
    Service() = default;
    explicit Service(T initial) : value(std::move(initial)) {}
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    const T& get() const { return value; }
    // Puts `next` in place and returns what was there.
    T install(T next)
    {
        std::swap(value, next);
        return next;
    }

private:
    T value{};
};

// Installs a value for the lifetime of the object and puts the previous one back when it dies.
template <class T>
class ScopedService
{
public:
    ScopedService(Service<T>& service, T value)
        : service(service), previous(service.install(std::move(value)))
    {
    }
    ~ScopedService() { service.install(std::move(previous)); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service<T>& service; // not owned; a service outlives every scope that replaces it
    T previous;
};
