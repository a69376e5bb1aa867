// The memory the loaders take while loading, and what a load achieved. Every block the 3DS and TGA
// loaders allocate comes from LoadAllocate, so that a test can make any one allocation of a load fail
// (engine3d/test_hooks.h); a loader turns a failed allocation into LoadStatus::OutOfMemory and keeps
// nothing of the part it was loading, so a load is whole or reported, never a smaller model.
#pragma once
#include <cstddef>
#include <cstdint>

enum class LoadStatus {
  Loaded,       // what the file holds (an empty or short file loads what it has)
  NotOpened,    // the file could not be opened: nothing was loaded from it
  OutOfMemory,  // an allocation failed: the load kept nothing
};

// Zero-filled storage of `bytes`, freed with std::free; null when memory runs out.
void* LoadAllocate(size_t bytes);
