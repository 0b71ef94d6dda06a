#pragma once

#include <atomic>

// A moment of the store's change counter. Every change to an attribute takes a fresh tick, so a
// writer can tell what changed after a given moment by comparing ticks.
class sTick
{
public:
    sTick() = default;
    sTick(unsigned long value) : value(value) {}
    sTick(const sTick&) = default;
    sTick& operator=(const sTick&) = default;
    ~sTick() = default;

    // The counter as it stands now.
    static unsigned long current();
    // Moves the counter on by one and returns the new value.
    static unsigned long advance();
    // Moves the counter on by n (one at least) and returns the first of the n new values: n
    // changes made together take their ticks in one step, each still a tick of its own.
    static unsigned long advance(unsigned long n);

    // Takes a fresh tick for this moment.
    void update() { value = advance(); }

    operator unsigned long() const { return value; }

    // The process-wide change counter: 0 when the library loads, it only grows. Attributes are
    // made and changed on several threads at once (the search thread and the window's): each
    // change still takes a tick of its own. Nothing else is ordered by it.
    static std::atomic<unsigned long> current_tick;

private:
    unsigned long value = 0;
};
