#pragma once

#include <kesto/sPtrArray.h>
#include <kesto/sType.h>

class sElement;

// Walks a snapshot of the children of one type (derived types included), taken at construction;
// later changes to the element's children are not seen. Refers to the children, owns none.
//
//     for (sElementIterator it(folder, document_type); it;)
//         use(it.next());
class sElementIterator
{
public:
    sElementIterator(const sElement& e, sType t);
    sElementIterator(const sElementIterator&) = default;
    sElementIterator& operator=(const sElementIterator&) = default;

    // Advances and returns the current child; null past the end.
    sElement* next();
    // Steps back and returns the current child; null before the start.
    sElement* prev();
    // The current child, null before the start or past the end.
    sElement* operator->() const { return members.get_at(position); }

    // The position is at or past the last child (true at once when there is none).
    bool is_done() const { return position >= members.get_count() - 1; }
    operator void*() const { return is_done() ? nullptr : const_cast<sElementIterator*>(this); }
    bool operator!() const { return is_done(); }

private:
    sPtrArray<sElement> members; // not owning
    int position = -1;           // -1 before the first, count past the last
};
