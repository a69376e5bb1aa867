// Controls of the 3D engine that only tests use.
#pragma once
#include <cstdint>

// Makes the nth allocation of LoadAllocate from now on fail (once; the ones after it succeed again),
// so that a test can run out of memory at any point of a load. 0 fails none.
void FailLoadAllocationForTests(uint64_t nth);
// How many allocations LoadAllocate was asked for since the process started.
uint64_t LoadAllocationsForTests();
