// The allocation counter of the no-heap test program: global operator new is replaced
// there, and counts while an AllocationWindow is open.
#pragma once

#include <atomic>

extern std::atomic<bool> CountingAllocations;
extern std::atomic<int> Allocations;

struct AllocationWindow {
    AllocationWindow() {
        Allocations = 0;
        CountingAllocations = true;
    }
    ~AllocationWindow() { CountingAllocations = false; }
};
