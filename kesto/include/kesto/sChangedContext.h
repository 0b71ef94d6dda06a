#pragma once

#include <kesto/sSelectedContext.h>
#include <kesto/sTick.h>

// A selected context that writes, of each selected element, only the attributes changed after a
// tick: the save of what changed since the last save.
class sChangedContext : public sSelectedContext
{
public:
    sChangedContext(std::ostream& out, AvlSet<sElement*>& selected, sTick threshold)
        : sSelectedContext(out, selected), threshold(threshold)
    {
    }
    sChangedContext(const sChangedContext&) = default;

    void dispatch_write(sElement* e, sElement::iostage stage, void* cookie) override;

    sTick get_threshold() const { return threshold; }

protected:
    sTick threshold;
};
