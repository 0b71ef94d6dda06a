/*
 * Hands out blocks for arrays of n pointers, from one pool per size up to largest_pooled and from
 * the heap otherwise. Two tables built at compile time turn the count into the matching pool's
 * function. A block must come back with the n it was taken with, since n alone decides where it
 * goes.
 */
#include <kesto/sPtrArray.h>

#include "BlockPool.h"

#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace {

// One pool for each count of pointers up to the largest pooled one.
template <std::size_t... Index> constexpr auto takers(std::index_sequence<Index...>)
{
    return std::array<void* (*)(), sizeof...(Index)>{
        &kesto_pool::BlockPool<(Index + 1) * sizeof(void*)>::take...};
}

template <std::size_t... Index> constexpr auto givers(std::index_sequence<Index...>)
{
    return std::array<void (*)(void*) noexcept, sizeof...(Index)>{
        &kesto_pool::BlockPool<(Index + 1) * sizeof(void*)>::give_back...};
}

constexpr auto take_block =
    takers(std::make_index_sequence<kesto_pointer_blocks::largest_pooled>());
constexpr auto give_block_back =
    givers(std::make_index_sequence<kesto_pointer_blocks::largest_pooled>());

} // namespace

void* kesto_pointer_blocks::take(int n)
{
    if (n <= 0)
        return ::operator new(sizeof(void*));
    if (n > largest_pooled)
        return ::operator new(static_cast<std::size_t>(n) * sizeof(void*));
    // Entry n - 1 serves n pointers: n = 3 calls entry 2, the pool of 3 * sizeof(void*) bytes.
    return take_block[static_cast<std::size_t>(n - 1)]();
}

void kesto_pointer_blocks::give_back(void* block, int n) noexcept
{
    if (n <= 0 || n > largest_pooled) {
        ::operator delete(block);
        return;
    }
    give_block_back[static_cast<std::size_t>(n - 1)](block);
}
