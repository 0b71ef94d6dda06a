#pragma once

#include <kesto/sElement.h>

#include <cstddef>
#include <typeinfo>

// A dynamic_cast from sElement that remembers its answer for the last few classes it met. A walk
// over a tree meets a handful of classes many thousand times, and a dynamic_cast through the
// nodes' two bases costs more than the rest of a search's test. Gives what dynamic_cast gives for
// every element; an element reached through a second sElement base of its class, where the target
// lies elsewhere, is always cast afresh.
template <class To>
class CachedCast
{
public:
    To* operator()(sElement* element)
    {
        if (!element)
            return nullptr;
        const std::type_info* type = &typeid(*element);
        // The same class can hold more than one sElement: where this one lies in the whole object
        // tells them apart.
        const std::ptrdiff_t place =
            static_cast<const char*>(static_cast<const void*>(element)) -
            static_cast<const char*>(dynamic_cast<const void*>(element));
        for (const Entry& entry : entries) {
            if (entry.type == type && entry.place == place)
                return entry.is_target ? static_cast<To*>(element) : nullptr;
        }
        To* result = dynamic_cast<To*>(element);
        // Only a target whose own sElement is this one can be reached by a static_cast.
        if (!result || static_cast<sElement*>(result) == element) {
            entries[next] = Entry{type, place, result != nullptr};
            next = (next + 1) % size;
        }
        return result;
    }

private:
    static constexpr int size = 8; // more than the classes of one tree

    struct Entry
    {
        const std::type_info* type = nullptr;
        std::ptrdiff_t place = 0;
        bool is_target = false;
    };

    Entry entries[size];
    int next = 0;
};

// The same for one call: the answers are remembered per thread, so that a pass over a large tree
// or diagram casts each of its few classes once.
template <class To> To* class_cast(sElement* element)
{
    static thread_local CachedCast<To> cache;
    return cache(element);
}
