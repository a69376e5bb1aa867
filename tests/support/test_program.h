// A small program for a device that runs on its own thread (handheld::StartDevice), as tests need
// one: a window class with the test's procedure, a visible main window, and the message loop until
// the quit message, whose code it returns. `setUp` (may be null) runs once the window exists, before
// the loop; a null window ends the program with 1.
#pragma once
#include "platform/wince.h"

inline int RunTestProgram(WNDPROC proc, const char16_t* className, void (*setUp)(HWND window) = nullptr) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, className, u"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
  if (window == nullptr) return 1;
  if (setUp != nullptr) setUp(window);
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}
