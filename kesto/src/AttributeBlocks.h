#pragma once

#include <kesto/sAttribute.h>

#include "BlockPool.h"

#include <new>

// Plain attributes come from blocks of their own size (see BlockPool); those of derived classes,
// of other sizes, from the general heap.
namespace kesto_attribute_blocks {

using Pool = kesto_pool::BlockPool<sizeof(sAttribute)>;

inline void* take(std::size_t size)
{
    if (!kesto_pool::pooled || size != sizeof(sAttribute))
        return ::operator new(size);
    return Pool::take();
}

inline void give_back(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (!kesto_pool::pooled || size != sizeof(sAttribute)) {
        ::operator delete(p);
        return;
    }
    Pool::give_back(p);
}

} // namespace kesto_attribute_blocks
