#pragma once

#include <atomic>
#include <cstdint>
#include <typeinfo>

// dynamic_cast<T*>(object) for a T derived from From, remembering the classes found to be a T
// (an object of such a class is then cast statically) and those found not to be one. A pass over
// a large diagram asks this of each of its elements, a handful of classes many thousand times,
// and the run-time type system's search through the diagram classes' bases costs more than the
// pass's own work. Any thread may ask.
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
    slot.store(cast ? id | 1 : id, std::memory_order_relaxed);
    return cast;
}
