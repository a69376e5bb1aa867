// The application shell: the program's entry, its one main window with the shell's menu bar, and the
// window's message handler, which routes menu commands, hardware keys and timer ticks to the tests.
#pragma once
#include "platform/wince.h"

// Globals of the shell, kept for the whole run.
extern HINSTANCE instanceHandle;          // every resource is loaded from it
extern HWND menuBar;                      // the shell's menu bar, or null when its creation failed
extern SHACTIVATEINFO settingsChangeInfo; // handed to the shell with every settings change

// The program's resources (strings, menu, menu bar, accelerators, About dialog, icon, bitmap).
HINSTANCE AppInstance();

int RunApplication(HINSTANCE instance, int showState);      // the program's exit code
BOOL StartInstance(HINSTANCE instance, int showState);
ATOM RegisterMainWindowClass(HINSTANCE instance, const WCHAR* className);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateMenuBar(HWND window);
BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
