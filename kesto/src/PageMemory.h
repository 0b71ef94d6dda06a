#pragma once

#include <cstddef>

// The system's side of the slab source: addresses set aside, parts of them made into memory, and
// pages filled in ahead of need. Where the system maps memory (<sys/mman.h>) these are its calls;
// elsewhere, or built with KESTO_PAGE_MEMORY_PORTABLE, the standard heap stands in: addresses are
// set aside by taking the memory itself, and pages cannot be filled in behind.
namespace kesto_pages {

// Sets `bytes` of addresses aside, starting on a multiple of `align` (a power of two, at least a
// page); they take no memory until made into it. Null when the system has no more to give.
char* set_aside(std::size_t bytes, std::size_t align);

// Makes `bytes` of addresses set aside, from `start` on, into zero-filled memory to read and
// write; with `at_once`, all its pages are filled in now rather than as each is first written.
// False when the system has no more memory.
[[nodiscard]] bool make(char* start, std::size_t bytes, bool at_once);

// Whether fill_in can ever fill pages in; false where the memory is filled in when made.
bool fills_in();

// Fills in the pages of memory made by make(), without writing them: a page already written to
// stays as it is. False when the system cannot fill pages in so; true when it did, or failed
// for a passing reason (a page then comes as it is first written).
bool fill_in(char* start, std::size_t bytes);

} // namespace kesto_pages
