// The loaders' allocations and the test hook that fails one of them.
#include "engine3d/load_memory.h"

#include <cstdlib>

#include "engine3d/test_hooks.h"

namespace {

uint64_t allocationsMade = 0;
uint64_t failingAllocation = 0;  // 0: none

}  // namespace

void* LoadAllocate(size_t bytes) {
  ++allocationsMade;
  if (allocationsMade == failingAllocation) return nullptr;
  return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void FailLoadAllocationForTests(uint64_t nth) { failingAllocation = nth == 0 ? 0 : allocationsMade + nth; }

uint64_t LoadAllocationsForTests() { return allocationsMade; }
