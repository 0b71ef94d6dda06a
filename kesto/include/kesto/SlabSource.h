#pragma once

#include <cstddef>

// The memory the object store's pools cut their blocks from (see the pools of elements,
// attributes, texts and pointer arrays), taken from the system in regions of region_bytes and
// handed out as slabs one after the other, so that the slabs of all the pools lie side by side.
// A tree of many objects then takes its memory from the system a large step at a time: the
// pages of every region after the first regions_filled_as_written are filled in without a fault
// for each page as it is first written: the first such region when it is made, in one call, and
// from then on, once the pools have used half of a region, the next one is made and its pages
// filled in by a thread of the source's own while the pools fill the other half (a program past
// those first regions thus holds at most half a region more than it uses, and none while it
// has used less than half of its last). The first ones are left to be filled in page
// by page as they are written, so that a program holding few objects holds no more memory than
// before. Slabs are never given back, as blocks of globals may be freed after every other
// destructor; the pools reuse their blocks instead. Safe to call from any thread.
namespace kesto_slabs {

// The size and alignment of a region (that of a huge page).
constexpr std::size_t region_bytes = std::size_t(2) << 20;
// The regions filled in page by page as they are written: about what a menu of 5,000 entries
// takes.
constexpr int regions_filled_as_written = 2;

// A slab of at least `bytes` bytes (and at least one), aligned as the general heap aligns its
// blocks (16 bytes), zero-filled, never given back. A slab that the last region cannot hold
// runs on into the next, made right after it from addresses set aside a gigabyte at a time (or
// just what the slab needs, in a process whose addresses are limited); only when those are used
// up does the next region lie elsewhere, the rest of the last one being lost to the pools. A slab larger than a region takes as many as it needs. Throws std::bad_alloc
// when the system has no more memory.
void* take(std::size_t bytes);

// The bytes handed out as slabs so far, with the ends of regions too short for the next slab
// (lost to the pools as well): what the pools hold beside the general heap.
std::size_t bytes_taken();

} // namespace kesto_slabs
