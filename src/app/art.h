// The program's pixel art: icon 101 (the window class's icon, 32 x 32) and bitmap 107 (the About
// dialog's picture, 48 x 32). Both are palette-indexed BitmapResource records with 16 colours at most;
// they are constant data, ready before any code runs.
#pragma once
#include "platform/resources.h"

extern const BitmapResource kIcon101;
extern const BitmapResource kAboutBitmap107;
