// The fractal tree: sine and cosine tables in whole degrees (x 10000, truncated), the shared tree
// parameters, and DrawTree.
#pragma once
#include <cstdint>
#include "gfx/surface.h"

struct TreeParamsRecord {
  int32_t branchAngle;          // degrees; 0 at start
  int32_t minBranchLength;      // pixels, always 1 or more; 8 at start
  int32_t explorerTrunkLength;  // pixels; 60 at start
};
extern TreeParamsRecord TreeParams;
extern int32_t SinTable[720];
extern int32_t CosTable[720];

int32_t* BuildSinTable();
int32_t* BuildCosTable();
void DrawTree(int32_t length, int32_t angle, int32_t baseX, int32_t baseY, Surface* surface);
