#pragma once

#include <kesto/Avl.h>
#include <kesto/sWritableContext.h>

// A write context that writes only the selected elements. An element outside the set writes
// nothing of itself and nothing of its subtree, selected descendants included. Refers to the set;
// the caller keeps it alive and unchanged during the write.
class sSelectedContext : public sWritableContext
{
public:
    sSelectedContext(std::ostream& out, AvlSet<sElement*>& selected)
        : sWritableContext(out), selected(selected)
    {
    }
    sSelectedContext(const sSelectedContext&) = default;

    void dispatch_write(sElement* e, sElement::iostage stage, void* cookie) override;

    bool is_selected(sElement* e) const { return selected.contains(e); }

protected:
    AvlSet<sElement*>& selected; // not owned
};
