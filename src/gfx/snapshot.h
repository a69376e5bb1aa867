// One saved copy of the screen per program run: the first SaveOrRestoreScreen takes it, every later
// call puts it back. Callers call it only while DisplayInfo.yPitch > 0.
#pragma once
#include <cstdint>

void SaveOrRestoreScreen();
void CopyRect(uint16_t* destination, const uint16_t* source, int32_t dx, int32_t dy, int32_t x0, int32_t y0,
              int32_t x1, int32_t y1);
