#pragma once

#include <cstddef>

// Sets the general heap up for a program that holds large trees of objects, once, first thing in
// main() (a benchmark standing for the program does the same): blocks up to large_block_bytes
// come from the heap's own pages instead of a mapping each, and up to that much freed at the
// heap's end stays with the program instead of going back to the system at once. A list that
// grows a step at a time (the list of publishers, the children of a large folder) then reuses
// the pages its earlier copies left, where each copy would otherwise map pages of its own and
// fault every one of them in again; and a tree deleted and loaded again reuses its pages.
// Without it the heap starts mapping blocks from 128 KiB, and returns its end beyond 128 KiB.
namespace program_heap {

// The largest block from the heap's own pages, and the most the heap keeps free at its end: the
// most the general heap lets either be.
constexpr std::size_t large_block_bytes = std::size_t(32) << 20;

void tune();

} // namespace program_heap
