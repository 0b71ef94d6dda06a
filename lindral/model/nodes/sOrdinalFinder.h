#pragma once

#include <kesto/sElement.h>

#include <utility>

// Turns a tester into a finder: keeps the match with the given number (counted from 0; negative:
// the first) in the caller's slot, which stays null when there are fewer matches. The walk ends
// once the slot is filled.
template <class Tester>
class sOrdinalFinder : public Tester
{
public:
    template <class... TesterArgs>
    sOrdinalFinder(sElement** result, int ordinal, TesterArgs&&... tester_args)
        : Tester(std::forward<TesterArgs>(tester_args)...), result(result), ordinal(ordinal)
    {
    }

    int is_done() override { return *result != nullptr; }

    int test(sElement* element) override
    {
        if (!Tester::test(element))
            return 0;
        if (ordinal < 0)
            return 1;
        return matches++ == ordinal;
    }

    void process(sElement* element) override { *result = element; }

    void start() override
    {
        matches = 0;
        *result = nullptr;
    }

private:
    sElement** result; // not owned; the caller's slot
    int ordinal;
    int matches = 0;
};
