// The timed 2D tests and the results summary. Each runs to its end inside the handler of the menu
// command that starts it.
#pragma once
#include "platform/wince.h"

void RunDisplayTest(HWND window);
void RunIntegerTest(HWND window);
void RunFloatTests(HWND window);
void RunFlickerTest(HWND window);
void ShowResultSummary();
