// The fractal tree: sine and cosine tables in whole degrees (x 10000, truncated), the shared tree
// parameters, and DrawTree.
//
// Lengths are pixels, angles degrees (0 points right, 90 up; y grows downward). A branch shorter than
// TreeParams.minBranchLength is not drawn, nor are its descendants; each branch forks into two children
// three quarters as long, turned by +branchAngle and -branchAngle (reduced by the remainder of
// truncating division by 360, so every table lookup stays inside the tables).
#pragma once
#include <cstdint>
#include "gfx/surface.h"
#include "platform/wrap.h"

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

// One branch as the walk produces it.
struct TreeBranch {
  int32_t length;
  int32_t angle;   // the table lookup's angle, -360..359
  int32_t baseX, baseY, endX, endY;
};

// Calls visit(const TreeBranch&) for every branch of the tree in drawing order: the branch, then its
// whole first subtree, then its whole second subtree. DrawTree draws exactly these branches, one line
// each. The second child is walked by the loop, not by a call, so the stack grows only along first
// children (at most about 75 frames, even for the largest 32-bit trunk).
template <typename Visit>
void WalkTree(int32_t length, int32_t angle, int32_t baseX, int32_t baseY, Visit& visit) {
  constexpr int32_t kOffset = 360;   // angle a is looked up at a + 360
  constexpr int32_t kScale = 10000;  // the tables' scale
  // A caller's angle outside -360..359 would read past the tables; reducing it keeps the direction and
  // changes nothing for the callers' own angle of 90.
  if (angle < -kOffset || angle >= kOffset) angle = WrapRem(angle, 360);
  for (;;) {
    // A minimum below 1 would let zero-length branches fork forever; the writers keep it at 1 or more,
    // and this keeps the walk finite even if one did not.
    const int32_t minimum = TreeParams.minBranchLength < 1 ? 1 : TreeParams.minBranchLength;
    if (length < minimum) return;
    const TreeBranch branch{length, angle, baseX, baseY,
                            WrapAdd(baseX, WrapDiv(WrapMul(length, CosTable[angle + kOffset]), kScale)),
                            WrapSub(baseY, WrapDiv(WrapMul(length, SinTable[angle + kOffset]), kScale))};
    visit(branch);
    // Below 2^31 the wrapped (3 x length) / 4 is still smaller than length, so the walk always ends.
    const int32_t childLength = WrapDiv(WrapMul(length, 3), 4);
    WalkTree(childLength, WrapRem(WrapAdd(angle, TreeParams.branchAngle), 360), branch.endX, branch.endY, visit);
    length = childLength;
    angle = WrapRem(WrapSub(angle, TreeParams.branchAngle), 360);
    baseX = branch.endX;
    baseY = branch.endY;
  }
}
