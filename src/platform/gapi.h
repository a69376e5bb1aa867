// GAPI: the handheld's game display library. The benchmark takes over the display and the keys once,
// at start-up, and afterwards brackets every frame with GXBeginDraw / GXEndDraw.
//
// Pixel addressing, shared by everything that draws: pixel (x, y) is the 16-bit word at the address
// GXBeginDraw returned plus y * (yPitch >> 1) + x * (xPitch >> 1) words. Either pitch may be negative.
// The display and the keys are never released.
#pragma once
#include <cstdint>
#include "platform/wince.h"

// Format flags of GXDisplayProperties::formatFlags.
constexpr uint32_t kfDirect555 = 0x40;
constexpr uint32_t kfDirect565 = 0x80;

// The display's figures. The field order is GAPI's.
struct GXDisplayProperties {
  uint32_t width;        // pixels
  uint32_t height;       // pixels
  int32_t xPitch;        // bytes from a pixel to its right neighbour
  int32_t yPitch;        // bytes from a pixel to the one below
  int32_t bitsPerPixel;
  uint32_t formatFlags;  // kfDirect565, kfDirect555
};

// The hardware keys' virtual-key codes, each followed by the key's position (which nothing reads).
struct GXKeyList {
  int16_t upKey;    POINT upPosition;
  int16_t downKey;  POINT downPosition;
  int16_t leftKey;  POINT leftPosition;
  int16_t rightKey; POINT rightPosition;
  int16_t aKey;     POINT aPosition;
  int16_t bKey;     POINT bPosition;
  int16_t cKey;     POINT cPosition;
  int16_t startKey; POINT startPosition;
};

constexpr uint32_t GX_FULLSCREEN = 1;
constexpr int GX_NORMALKEYS = 2;

int GXOpenDisplay(HWND window, uint32_t flags);    // nonzero: success
int GXOpenInput();                                 // hardware keys now arrive as WM_KEYDOWN
GXDisplayProperties GXGetDisplayProperties();
GXKeyList GXGetDefaultKeys(int orientation);
void* GXBeginDraw();                               // address of pixel (0, 0), or null
int GXEndDraw();

// The system's copies of GAPI's records, taken once at start-up (StartInstance) and never changed.
extern GXDisplayProperties DisplayInfo;
extern GXKeyList KeyMap;
