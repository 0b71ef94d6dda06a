#pragma once

#include <model/nodes/sTester.h>

// Finds the match of the type with the given number (counted from 0; negative: the first) and
// writes it into the caller's slot, which stays null when there are fewer matches. The walk ends
// once the slot is filled.
class sFinder : public sTester
{
public:
    sFinder(sElement** result, const sType& type, int ordinal);

    int is_done() override;
    int test(sElement* element) override;
    void process(sElement* element) override;
    void start() override;

private:
    sElement** result; // not owned; the caller's slot
    int ordinal;
    int matches = 0;
};
