#pragma once

#include <atomic>
#include <cstdint>
#include <typeinfo>

// dynamic_cast<T*>(object), remembering the classes found to be a T (whose T part lies at the
// object's own address, where a static cast finds it) and those found not to be one. A pass over
// a large diagram asks this of each of its elements, a handful of classes many thousand times,
// and the run-time type system's search through the diagram classes' bases costs more than the
// pass's own work. A class that is a T elsewhere than at the object's address is asked each time.
template <class T, class From> T* class_cast(From* object)
{
    // A slot holds a class's type_info with the lowest bit set for "is a T" (type_info objects
    // lie at even addresses); one word each, so that threads never see half a slot.
    static std::atomic<std::uintptr_t> known[8] = {};
    if (!object)
        return nullptr;
    const std::type_info& cls = typeid(*object);
    const auto id = reinterpret_cast<std::uintptr_t>(&cls);
    std::atomic<std::uintptr_t>& slot = known[(id >> 4) & 7];
    const std::uintptr_t seen = slot.load(std::memory_order_relaxed);
    if ((seen & ~std::uintptr_t{1}) == id)
        return (seen & 1) ? static_cast<T*>(object) : nullptr;
    T* cast = dynamic_cast<T*>(object);
    if (!cast)
        slot.store(id, std::memory_order_relaxed);
    else if (static_cast<void*>(cast) == static_cast<void*>(static_cast<T*>(object)))
        slot.store(id | 1, std::memory_order_relaxed);
    return cast;
}
