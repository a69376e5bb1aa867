// The extra-features explorer: the C key walks idle -> squares -> product -> XOR -> tree -> idle; the
// other keys move, shift and reshape what is shown.
#pragma once
#include <cstdint>
#include "gfx/surface.h"
#include "platform/wince.h"

enum ExplorerMode : int32_t { ModeIdle = 1, ModeSquares = 2, ModeProduct = 3, ModeXor = 4, ModeTree = 5 };

struct ExplorerStateRecord {
  int32_t mode;
  int32_t explorerX;
  int32_t explorerY;
  int32_t explorerShift;
  int32_t treeBaseX;
  int32_t treeBaseY;
  Surface explorerSurface;
};
extern ExplorerStateRecord ExplorerState;

void PrepareExplorer();
// key: the KeyMap code that matched (upKey, downKey, leftKey, rightKey, aKey, bKey or cKey).
void HandleExplorerKey(HWND window, int16_t key);
void ExplorerTick();
