/*
 * Replaces global operator new and delete so that each allocation made while CountingAllocations
 * is set adds one to Allocations. Memory comes from malloc and goes back to free.
 */
#include "tests/noheap/allocation_counter.h"

#include <cstdlib>
#include <new>

std::atomic<bool> CountingAllocations{false};
std::atomic<int> Allocations{0};

void* operator new(std::size_t size) {
    if (CountingAllocations) Allocations++;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
